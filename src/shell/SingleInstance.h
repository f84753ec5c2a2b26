#pragma once
// SingleInstance: one running program per user. The first process listens on a local socket;
// a later start connects to it, hands over the paths given on its command line and ends, so two
// processes never hold (and write) one library.
//
// start(paths), under a lock file beside the socket (so two starts racing take turns):
//   1. connect to the socket; when a program answers, send `paths`, wait for its receipt and
//      return HandedOver (the caller ends). A program that accepts the connection but gives no
//      receipt within the time given returns NoAnswer: it is running, so the caller must not
//      start a second one.
//   2. otherwise nobody listens: a socket file left by a killed process is removed
//      (QLocalServer::removeServer) and this process listens; returns Primary. Should listening
//      fail even so (no writable runtime folder) the process runs unguarded: Primary, logged.
// While listening, each hand-over arrives as activated(paths) (queued, after the receipt went
// out, so a dialog the receiver shows cannot hold up the other process).
//
// The socket lives in the user's runtime folder (XDG_RUNTIME_DIR), so the name is per user; the
// environment variable ZELVIK_INSTANCE_SOCKET names another (tests give each their own).
// Threading: user-interface thread; start() blocks for at most about `timeoutMs`.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace zelvik {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum Role { Primary, HandedOver, NoAnswer };

    // `socketPath`: the full path of the socket file (defaultSocketPath() for the program).
    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    Role start(const QStringList &paths, int timeoutMs = 5000);
    // Whether this process listens (after start() returned Primary).
    bool isListening() const;
    // Stops listening and removes the socket: later starts no longer find this process.
    void stopListening();
    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    // Another start handed over `paths` (possibly none): bring the window forward, open them.
    void activated(const QStringList &paths);

private:
    Role handOver(const QStringList &paths, int timeoutMs);
    void receive(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

} // namespace zelvik
