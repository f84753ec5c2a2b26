/*
 * Decides at start-up whether this process becomes the listener or passes its paths to one already
 * running. start() holds a lock file while handOver() tries the socket, and begins to listen only
 * when that attempt finds no connection. Sender and receiver share one small protocol: a
 * serialized string list goes one way, a single receipt byte comes back. The sender uses blocking
 * waits, while receive() works from signals, so a listener answers only once its event loop runs.
 */
#include "shell/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

namespace zelvik {

Q_LOGGING_CATEGORY(lcInstance, "zelvik.instance")

namespace {
// The receipt a running program sends once it has the paths.
constexpr char Receipt = 'A';
// Both processes must read and write with the same stream version, or the list may not decode.
constexpr auto StreamVersion = QDataStream::Qt_6_0;
} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent), m_socketPath(socketPath)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    const QString given = qEnvironmentVariable("ZELVIK_INSTANCE_SOCKET");
    if (!given.isEmpty())
        return given;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/zelvik-instance");
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::stopListening()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Role SingleInstance::start(const QStringList &paths, int timeoutMs)
{
    // The lock file lies in this folder too; if the folder is missing, tryLock() fails and start()
    // returns NoAnswer.
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    // Without the lock, two starts could both find nobody listening, and the second's removal of
    // the "stale" socket would cut off the first.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(timeoutMs)) {
        qCWarning(lcInstance) << "cannot take the start lock" << lock.fileName() << lock.error();
        return NoAnswer;
    }
    const Role role = handOver(paths, timeoutMs);
    if (role != Primary)
        return role;

    // Nobody answered: a socket file still there was left by a process that is gone.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    // Takes effect only if set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcInstance) << "cannot listen on" << m_socketPath << m_server->errorString()
                              << "- a second start will not find this one";
        return Primary;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            receive(socket);
    });
    return Primary;
}

SingleInstance::Role SingleInstance::handOver(const QStringList &paths, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return Primary;

    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out << paths;
    }
    socket.write(message);
    QElapsedTimer clock;
    clock.start();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
    }
    // The clock may run out between the loop's check and this call. With 5000 ms allowed and 5001
    // elapsed the difference is -1, which Qt takes as no time limit, hence the minimum of 1.
    while (socket.bytesAvailable() < 1 && clock.elapsed() < timeoutMs &&
           socket.state() == QLocalSocket::ConnectedState)
        socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - clock.elapsed())));
    char answer = 0;
    if (socket.bytesAvailable() < 1 || !socket.getChar(&answer) || answer != Receipt) {
        qCWarning(lcInstance) << "the running program at" << m_socketPath << "did not answer";
        return NoAnswer;
    }
    socket.disconnectFromServer();
    return HandedOver;
}

void SingleInstance::receive(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        QDataStream in(socket);
        in.setVersion(StreamVersion);
        // A list may arrive in pieces. A failed commit for lack of data puts the bytes read back,
        // so the next readyRead decodes from the start again.
        in.startTransaction();
        QStringList paths;
        in >> paths;
        if (!in.commitTransaction())
            return; // not all of it yet
        // Drops only the connections to this object, so one message is handled once; the
        // deleteLater connection has the socket as receiver and stays.
        socket->disconnect(this);
        socket->putChar(Receipt);
        socket->flush();
        socket->disconnectFromServer();
        QTimer::singleShot(0, this, [this, paths] { Q_EMIT activated(paths); });
    });
}

} // namespace zelvik
