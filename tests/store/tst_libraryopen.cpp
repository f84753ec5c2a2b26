// Opening a library that is not sound, through "Open Library ..." and at start-up: a damaged
// page, a truncated file, no root to show, a temporary directory that is missing or not a
// folder, a lock held by another program, a folder given as the library. Each case either opens
// with its branch or is refused with a message and leaves nothing behind.
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/frmLib.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <sqlite3.h>

using namespace zelvik;
using zelvik::test::MainWindowFixture;
using zelvik::test::ScriptedPrompts;

namespace {

// A second handle on a file, outside the engine: "another program".
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

// The busy timeout for the duration of a test; the default one comes back at the end.
class BusyTimeout
{
public:
    explicit BusyTimeout(int ms) : m_previous(db::Connection::defaultBusyTimeout())
    {
        db::Connection::setDefaultBusyTimeout(ms);
    }
    ~BusyTimeout() { db::Connection::setDefaultBusyTimeout(m_previous); }

private:
    int m_previous;
};

// Long enough that waiting for it would show in the message (and stall the test).
constexpr int kLongBusyTimeout = 120000;

// `count` file items, each linked into the root, with names long enough that `file` spans many
// pages; then the library's temporary directory holds a stored copy of each.
void addFileItems(const QString &path, int count)
{
    db::Connection connection;
    connection.openPath(path);
    connection.begin();
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(100 + i);
        connection.execute(
            QStringLiteral("INSERT INTO file (ID, name, type, ext, path, linknum) VALUES "
                           "(%1, '%2', 'FIL', 'pdf', '/home/user', 1)")
                .arg(id, QStringLiteral("document %1 ").arg(i) + QString(200, u'x')));
        connection.execute(
            QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (0, %1, "
                           "false)")
                .arg(id));
    }
    connection.commit();
}

void makeStoredCopies(const QString &path, int count)
{
    QDir().mkpath(path + "_tmp");
    for (int i = 0; i < count; ++i) {
        QFile copy(path + "_tmp/" + QString::number(100 + i) + ".pdf");
        if (!copy.open(QIODevice::WriteOnly))
            QTest::qFail("cannot write a stored copy", __FILE__, __LINE__);
        copy.write("%PDF");
    }
}

// Overwrites the last leaf page of table `file` with garbage. The open check reads the first
// row, on the first leaf page, and passes; reading the table whole meets the damage.
bool damageLastPageOfFile(const QString &path)
{
    int rootPage = 0;
    int pageSize = 0;
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                           "sqlite_master WHERE name = 'file'",
                           -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            rootPage = sqlite3_column_int(stmt, 0);
            pageSize = sqlite3_column_int(stmt, 1);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    }
    if (rootPage < 2 || pageSize < 512)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(rootPage - 1) * pageSize))
        return false;
    const QByteArray root = file.read(pageSize);
    // An interior table page (type 5) keeps its right-most child at bytes 8..11.
    if (root.size() != pageSize || root.at(0) != 0x05)
        return false;
    const auto byte = [&root](int i) { return quint32(quint8(root.at(i))); };
    const quint32 last = byte(8) << 24 | byte(9) << 16 | byte(10) << 8 | byte(11);
    if (!file.seek(qint64(last - 1) * pageSize) || file.read(1) != QByteArray(1, 0x0d))
        return false; // not a leaf: the fixture is not the shape this expects
    file.seek(qint64(last - 1) * pageSize);
    return file.write(QByteArray(pageSize, '\x5a')) == pageSize && file.flush();
}

// One case's library on disk, and the program holding it locked when the case wants one.
struct Case
{
    QString path;
    std::unique_ptr<OtherProgram> locker;
};

Case makeCase(MainWindowFixture &w, const QString &kind)
{
    Case made;
    const QString name = QString(kind).replace(u' ', u'-').replace(u',', u'-') + ".mdb";
    if (kind == u"folder given as the library") {
        made.path = w.libraryFolder() + "/" + name;
        QDir().mkpath(made.path);
        return made;
    }
    made.path = w.makeLibrary(name);
    const QString &path = made.path;
    const QString tmp = path + "_tmp";
    if (kind == u"sound" || kind == u"temporary directory is a link to a folder") {
        addFileItems(path, 3);
        if (kind == u"sound") {
            makeStoredCopies(path, 3);
        } else {
            makeStoredCopies(w.libraryFolder() + "/elsewhere", 3);
            QFile::link(w.libraryFolder() + "/elsewhere_tmp", tmp);
        }
    } else if (kind == u"damaged page of file") {
        addFileItems(path, 300);
        makeStoredCopies(path, 300);
        if (!damageLastPageOfFile(path))
            QTest::qFail("the damaged fixture could not be made", __FILE__, __LINE__);
    } else if (kind == u"truncated") {
        addFileItems(path, 300);
        makeStoredCopies(path, 300);
        QFile file(path);
        file.resize(file.size() / 2);
    } else if (kind == u"no root to show") {
        db::Connection connection;
        connection.openPath(path);
        connection.execute("DELETE FROM FileRelation");
        QDir().mkpath(tmp);
    } else if (kind == u"temporary directory missing, file items") {
        addFileItems(path, 3);
    } else if (kind == u"temporary directory missing, no file items") {
        // The template as it is, as a new library is.
    } else if (kind == u"temporary directory is a file") {
        QFile file(tmp);
        file.open(QIODevice::WriteOnly);
        file.write("not a folder");
    } else if (kind == u"temporary directory is a link to nothing") {
        QFile::link(w.libraryFolder() + "/gone", tmp);
    } else if (kind == u"locked by another program") {
        QDir().mkpath(tmp);
        made.locker = std::make_unique<OtherProgram>(path);
        if (made.locker->exec("BEGIN EXCLUSIVE") != SQLITE_OK)
            QTest::qFail("the other program could not lock the library", __FILE__, __LINE__);
    } else {
        QTest::qFail(qPrintable("unknown case " + kind), __FILE__, __LINE__);
    }
    return made;
}

// What lies at path + "_tmp": "folder", "file", "link", "none".
QString tmpState(const QString &path)
{
    const QFileInfo tmp(path + "_tmp");
    if (tmp.isSymLink() && !tmp.exists())
        return "link";
    if (tmp.isDir())
        return "folder";
    return tmp.exists() ? "file" : "none";
}

// The names in path + "_tmp" (none when it is no folder).
QStringList tmpEntries(const QString &path)
{
    return QDir(path + "_tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

ScriptedPrompts::DialogActor chooseLibrary(const QString &path)
{
    return [path](QDialog &dialog) {
        auto &lib = static_cast<frmLib &>(dialog);
        lib.Text1->setText(QFileInfo(path).completeBaseName());
        lib.Text2->setText(path);
        lib.OKButton->click();
        return dialog.result();
    };
}

QAction *openLibraryAction(frmMain &main)
{
    return main.findChild<QAction *>(QStringLiteral("mnuFileOpenLib"));
}

// Whether `text` holds every one of `fragments`.
bool containsAll(const QString &text, const QStringList &fragments)
{
    for (const QString &fragment : fragments) {
        if (!text.contains(fragment))
            return false;
    }
    return true;
}

QStringList fill(QStringList fragments, const QString &path)
{
    for (QString &fragment : fragments)
        fragment.replace("<path>", path);
    return fragments;
}

} // namespace

class TestLibraryOpen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each case through "Open Library ...". `message` lists the fragments of the one message
    // shown (none: no message); `tmpAfter` what lies at path + "_tmp" afterwards.
    void openingEitherShowsTheBranchOrTellsWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("tmpAfter");
        const int none = int(MsgIcon::None);
        const int critical = int(MsgIcon::Critical);
        const int warning = int(MsgIcon::Warning);
        const QStringList damaged{"Cannot open the library '<path>'", "damaged or truncated"};
        const QStringList notAFolder{"Cannot open the library '<path>'",
                                     "temporary directory '<path>_tmp' is not a folder"};
        QTest::newRow("sound") << "sound" << true << QStringList() << none << "folder";
        QTest::newRow("damaged page of file")
            << "damaged page of file" << false << damaged << critical << "folder";
        QTest::newRow("truncated") << "truncated" << false << damaged << critical << "folder";
        QTest::newRow("no root to show")
            << "no root to show" << false << damaged << critical << "folder";
        QTest::newRow("temporary directory missing, file items")
            << "temporary directory missing, file items" << true
            << QStringList{"temporary directory '<path>_tmp'", "is missing",
                           "An empty folder was made"}
            << warning << "folder";
        QTest::newRow("temporary directory missing, no file items")
            << "temporary directory missing, no file items" << true << QStringList() << none
            << "folder";
        QTest::newRow("temporary directory is a file")
            << "temporary directory is a file" << false << notAFolder << critical << "file";
        QTest::newRow("temporary directory is a link to nothing")
            << "temporary directory is a link to nothing" << false << notAFolder << critical
            << "link";
        QTest::newRow("temporary directory is a link to a folder")
            << "temporary directory is a link to a folder" << true << QStringList() << none
            << "folder";
        QTest::newRow("locked by another program")
            << "locked by another program" << false
            << QStringList{"Cannot open the library '<path>'", "locked by another program",
                           QStringLiteral("(waited %1 ms)").arg(db::Connection::openCheckWait())}
            << critical << "folder";
        QTest::newRow("folder given as the library")
            << "folder given as the library" << false
            << QStringList{"Cannot open the library '<path>'", "it is a folder"} << critical
            << "none";
    }
    void openingEitherShowsTheBranchOrTellsWhy()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QFETCH(QStringList, message);
        QFETCH(int, icon);
        QFETCH(QString, tmpAfter);
        const BusyTimeout busy(kLongBusyTimeout);
        MainWindowFixture w;
        frmMain &main = w.main();
        const Case made = makeCase(w, kind);
        const QString path = made.path;
        const QStringList tmpEntriesBefore = tmpEntries(path);
        message = fill(message, path);

        w.prompts().queueDialog(chooseLibrary(path), "zelvik::frmLib");
        if (!message.isEmpty())
            w.prompts().queueMessage(MsgResult::OK);
        openLibraryAction(main)->trigger();
        QVERIFY(w.prompts().allAnswered());
        const QStringList shown = w.prompts().messageTexts();
        QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QVERIFY2(containsAll(shown.constFirst(), message), qPrintable(shown.constFirst()));
            QCOMPARE(int(w.prompts().records().last().icon), icon);
        }
        QCOMPARE(tmpState(path), tmpAfter);

        if (opens) {
            QCOMPARE(main.LIB_CNT(), qint16(1));
            QCOMPARE(main.Path(0), path);
            QCOMPARE(main.libraries().openLibraryList(), path + ";");
            QVERIFY(main.tvTreeView->contains("0ID 0"));
            return;
        }
        // Refused: nothing registered, nothing shown, the file not held.
        QCOMPARE(main.LIB_CNT(), qint16(0));
        QCOMPARE(main.libraries().openLibraryList(), QString());
        QCOMPARE(main.tvTreeView->Count(), 0);
        QVERIFY(!db::Connection::isFileOpen(path));
        if (tmpAfter == u"file") {
            QFile file(path + "_tmp");
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("not a folder"));
        }
        QCOMPARE(tmpEntries(path), tmpEntriesBefore);
        // Not half-open: a second attempt is not "already added" but the same refusal.
        w.prompts().clearRecords();
        w.prompts().queueMessage(MsgResult::OK);
        QVERIFY(!main.AddLibrary(path, {}));
        QVERIFY(w.prompts().allAnswered());
        QVERIFY2(containsAll(w.prompts().messageTexts().value(0), message),
                 qPrintable(w.prompts().messageTexts().value(0)));
        // The next library takes the index that was not used.
        QCOMPARE(w.addLibrary("next.mdb"), qint16(0));
    }

    // At start-up every library of "LibLoaded" that cannot be shown is reported in turn and
    // left out; the others open with consecutive indexes, and "LibLoaded" written at the exit
    // names only them.
    void startUpReportsEachLibraryThatCannotBeShownAndLeavesItOut()
    {
        const BusyTimeout busy(kLongBusyTimeout);
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        const QStringList kinds{"damaged page of file",
                                "sound",
                                "locked by another program",
                                "temporary directory is a file",
                                "folder given as the library",
                                "no root to show",
                                "temporary directory missing, file items"};
        std::vector<Case> cases;
        QString libLoaded;
        for (const QString &kind : kinds) {
            cases.push_back(makeCase(w, kind));
            libLoaded += cases.back().path + ";";
        }
        w.settings().saveSetting("LibLoaded", libLoaded);
        for (int i = 0; i < 6; ++i)
            w.prompts().queueMessage(MsgResult::OK);
        w.load();
        QVERIFY(w.prompts().allAnswered());

        const QStringList shown = w.prompts().messageTexts();
        QCOMPARE(shown.size(), 6);
        QVERIFY2(containsAll(shown.at(0), {cases[0].path, "damaged or truncated"}),
                 qPrintable(shown.at(0)));
        QVERIFY2(containsAll(shown.at(1), {cases[2].path, "locked by another program"}),
                 qPrintable(shown.at(1)));
        QVERIFY2(containsAll(shown.at(2), {cases[3].path, "is not a folder"}),
                 qPrintable(shown.at(2)));
        QVERIFY2(containsAll(shown.at(3), {cases[4].path, "it is a folder"}),
                 qPrintable(shown.at(3)));
        QVERIFY2(containsAll(shown.at(4), {cases[5].path, "damaged or truncated"}),
                 qPrintable(shown.at(4)));
        QVERIFY2(containsAll(shown.at(5), {cases[6].path + "_tmp", "is missing"}),
                 qPrintable(shown.at(5)));
        frmMain &main = w.main();
        QCOMPARE(main.LIB_CNT(), qint16(2));
        QCOMPARE(main.Path(0), cases[1].path);
        QCOMPARE(main.Path(1), cases[6].path);
        QVERIFY(main.tvTreeView->contains("0ID 0"));
        QVERIFY(main.tvTreeView->contains("1ID 0"));
        // The two branches and nothing else: root, recycle bin, lost and found each.
        QCOMPARE(main.tvTreeView->Count(), 6);
        w.unload();
        QCOMPARE(w.settings().getSetting("LibLoaded"), cases[1].path + ";" + cases[6].path + ";");
    }

    // The short wait is for the open check only: the connection keeps the busy timeout for its
    // statements, and a lock released in time does not stop the opening.
    void aLockReleasedBeforeTheOpenCheckOpensAndKeepsTheBusyTimeout()
    {
        const BusyTimeout busy(kLongBusyTimeout);
        MainWindowFixture w;
        Case made = makeCase(w, "locked by another program");
        made.locker->exec("ROLLBACK");
        QVERIFY(w.main().AddLibrary(made.path, {}));
        db::Connection &connection = w.main().Connection(0);
        QCOMPARE(connection.busyTimeout(), kLongBusyTimeout);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(connection.handle(), "PRAGMA busy_timeout", -1, &stmt, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(stmt, 0), kLongBusyTimeout);
        sqlite3_finalize(stmt);
    }
};

ZELVIK_TEST(TestLibraryOpen)
#include "tst_libraryopen.moc"
