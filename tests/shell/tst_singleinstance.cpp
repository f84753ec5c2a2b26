// One program per user: a second start hands its paths to the running program and ends; a socket
// left by a killed program does not block the next start; starts racing leave one program. The
// second starts are the real zelvik binary, each test with a socket and a home of its own.
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "shell/GivenPaths.h"
#include "shell/MainFrame.h"
#include "shell/SingleInstance.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"

#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zelvik;

namespace {

// Generous: the program under the sanitizers is slow to start; nothing here depends on speed.
constexpr int Patience = 120000;

class Sandbox
{
public:
    Sandbox()
    {
        for (const char *folder : {"config", "data", "cache", "runtime", "work/sub"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }
    QString socket() const { return path(QStringLiteral("runtime/instance")); }

    // A zelvik process of this sandbox, started in "work" with `arguments`.
    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZELVIK_INSTANCE_SOCKET"), socket());
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(path(QStringLiteral("work")));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ZELVIK_BINARY), arguments);
        return process;
    }

    // Whether any program of the sandbox wrote its settings (only a program that ran does).
    bool settingsWritten() const
    {
        return !QDir(path(QStringLiteral("config")))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty();
    }

private:
    QTemporaryDir m_dir;
};

// Leaves a socket file at `path` with nobody listening, as a killed program does.
bool makeStaleSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

void stop(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(Patience);
    }
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOverItsPaths_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected"); // relative to the sandbox, "/..." absolute
        QTest::newRow("no paths: the window only") << QStringList{} << QStringList{};
        QTest::newRow("relative and absolute")
            << QStringList{QStringLiteral("papers.mdb"), QStringLiteral("sub/../sub/x y.mdb"),
                           QStringLiteral("/lib/other.mdb")}
            << QStringList{QStringLiteral("work/papers.mdb"), QStringLiteral("work/sub/x y.mdb"),
                           QStringLiteral("/lib/other.mdb")};
        QTest::newRow("options are no paths")
            << QStringList{QStringLiteral("-x"), QStringLiteral("--"), QStringLiteral("-named.mdb")}
            << QStringList{QStringLiteral("work/-named.mdb")};
    }
    void secondStartHandsOverItsPaths()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        Sandbox sandbox;
        SingleInstance running(sandbox.socket());
        QCOMPARE(running.start({}), SingleInstance::Primary);
        QVERIFY(running.isListening());
        QSignalSpy activated(&running, &SingleInstance::activated);

        auto second = sandbox.start(arguments);
        QVERIFY(activated.wait(Patience));
        QVERIFY(second->waitForFinished(Patience));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // It ended before loading: no settings of its own.
        QVERIFY(!sandbox.settingsWritten());

        QStringList wanted;
        for (const QString &path : expected)
            wanted << (path.startsWith(u'/') ? path : sandbox.path(path));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toStringList(), wanted);
    }

    void staleSocketDoesNotBlockTheNextStart()
    {
        Sandbox sandbox;
        QVERIFY(makeStaleSocket(sandbox.socket()));
        {
            SingleInstance next(sandbox.socket());
            QCOMPARE(next.start({QStringLiteral("/a.mdb")}), SingleInstance::Primary);
            QVERIFY(next.isListening());
            // And it is found: a further start hands over to it.
            QSignalSpy activated(&next, &SingleInstance::activated);
            auto further = sandbox.start({QStringLiteral("/b.mdb")});
            QVERIFY(activated.wait(Patience));
            QCOMPARE(activated.at(0).at(0).toStringList(), QStringList{QStringLiteral("/b.mdb")});
            QVERIFY(further->waitForFinished(Patience));
            QCOMPARE(further->exitCode(), 0);
        }
        // The real program after a killed one: starts, runs its loop and quits normally.
        auto killed = sandbox.start({});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sandbox.socket()), Patience);
        stop(*killed);
        QVERIFY(QFileInfo::exists(sandbox.socket()));
        QProcess once;
        QProcessEnvironment env = killed->processEnvironment();
        env.insert(QStringLiteral("ZELVIK_QUIT_AFTER_START"), QStringLiteral("1"));
        once.setProcessEnvironment(env);
        once.setWorkingDirectory(sandbox.path(QStringLiteral("work")));
        once.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        once.start(QStringLiteral(ZELVIK_BINARY), {});
        QVERIFY(once.waitForFinished(Patience));
        QCOMPARE(once.exitStatus(), QProcess::NormalExit);
        QCOMPARE(once.exitCode(), 0);
        QVERIFY(sandbox.settingsWritten());
    }

    void startsRacingLeaveOneProgram()
    {
        Sandbox sandbox;
        for (int round = 0; round < 3; ++round) {
            auto first = sandbox.start({});
            auto second = sandbox.start({});
            // One of them finds the other and ends; the other keeps running.
            QTRY_VERIFY_WITH_TIMEOUT(first->state() == QProcess::NotRunning ||
                                         second->state() == QProcess::NotRunning,
                                     Patience);
            QProcess &ended = first->state() == QProcess::NotRunning ? *first : *second;
            QProcess &survivor = &ended == first.get() ? *second : *first;
            QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
            QCOMPARE(ended.exitCode(), 0);
            QCOMPARE(survivor.state(), QProcess::Running);
            // The survivor listens: this start hands over to it rather than running too.
            SingleInstance third(sandbox.socket());
            QCOMPARE(third.start({QStringLiteral("/c.mdb")}, Patience), SingleInstance::HandedOver);
            QVERIFY(!third.isListening());
            QCOMPARE(survivor.state(), QProcess::Running);
            // Killed, it leaves its socket behind for the next round to find stale.
            stop(survivor);
        }
    }

    void programThatGivesNoReceiptIsNotJoined()
    {
        Sandbox sandbox;
        // Listening, but never answering (a hung program): the start must not run beside it.
        QLocalServer hung;
        QVERIFY(hung.listen(sandbox.socket()));
        SingleInstance next(sandbox.socket());
        QCOMPARE(next.start({QStringLiteral("/a.mdb")}, 300), SingleInstance::NoAnswer);
        QVERIFY(!next.isListening());
    }
};

class TestGivenPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Libraries given to the program are opened as "Open Library ..." opens them, once.
    void opensLibrariesNotOpenYet()
    {
        test::MainWindowFixture w;
        const QString papers = w.makeLibrary(QStringLiteral("papers.mdb"));
        const QString notes = w.makeLibrary(QStringLiteral("sub/notes.mdb"));
        const qint16 before = w.main().libraries().LIB_CNT();

        openGivenPaths(w.main(), {papers, notes, papers});
        const LibraryRegister &libraries = w.main().libraries();
        QCOMPARE(libraries.LIB_CNT(), before + 2);
        QCOMPARE(libraries.openPaths(), (QStringList{papers, notes}));
        QCOMPARE(w.main().tvTreeView->Nodes(w.nodeKey(before, QStringLiteral("0"))).Text(),
                 QStringLiteral("papers"));
        QCOMPARE(w.main().tvTreeView->Nodes(w.nodeKey(before + 1, QStringLiteral("0"))).Text(),
                 QStringLiteral("notes"));

        // Handed over again (another start with the same file): nothing new, no message.
        openGivenPaths(w.main(), {papers});
        QCOMPARE(libraries.LIB_CNT(), before + 2);
        QVERIFY(w.prompts().records().isEmpty());

        // A path that names nothing gets the opening's own message and is not registered.
        w.prompts().queueMessage(MsgResult::OK);
        openGivenPaths(w.main(), {w.libraryFolder() + QStringLiteral("/missing.mdb")});
        QCOMPARE(libraries.LIB_CNT(), before + 2);
        QCOMPARE(w.prompts().messageTexts().size(), 1);
        QVERIFY(w.prompts().messageTexts().at(0).startsWith(QStringLiteral("Sorry, can't add")));
    }

    // A start hands over while the window sits behind the tray icon or is hidden: it comes back
    // in the state it was left in.
    void bringToFrontRestoresTheFrame_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("byMenu"); // "Show/Hide Zelvik" rather than minimising
        QTest::newRow("minimised behind the tray") << false << false;
        QTest::newRow("maximised, then minimised") << true << false;
        QTest::newRow("hidden by its menu") << false << true;
    }
    void bringToFrontRestoresTheFrame()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, byMenu);
        test::MainWindowFixture w({}, test::MainWindowFixture::Deferred);
        w.desktop().setTrayAvailable(true);
        w.load();
        MainFrame &frame = w.frame();
        if (maximised)
            frame.showMaximized();
        if (byMenu)
            frame.toggleFrame();
        else
            frame.showMinimized();
        QTRY_VERIFY(!frame.isVisible());

        bringToFront(frame);
        QTRY_VERIFY(frame.isVisible());
        QVERIFY(!frame.isMinimized());
        QCOMPARE(frame.isMaximized(), maximised);
        // Already in front: stays as it is.
        bringToFront(frame);
        QVERIFY(frame.isVisible());
        QCOMPARE(frame.isMaximized(), maximised);
    }
};

ZELVIK_TEST(TestSingleInstance)
ZELVIK_TEST(TestGivenPaths)
#include "tst_singleinstance.moc"
