// Files that are no sound library, opened through "Open Library ..." and at start-up: truncated,
// bit-flipped, empty, another program's SQLite database, a text file, a read-only file and one
// locked by another program. Each is refused with one message saying why, nothing is registered,
// and the file is left exactly as it was (bytes and modification time), with nothing beside it.
#include "MainWindowFixture.h"
#include "OtherProgram.h"
#include "TestMain.h"
#include "WriteProtection.h"

#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/frmLib.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <sqlite3.h>

using namespace zelvik;
using zelvik::test::MainWindowFixture;
using zelvik::test::OtherProgram;

namespace {

// The root page of table `file` and the page size, read through SQLite.
bool rootOfFile(const QString &path, int &rootPage, int &pageSize)
{
    // The return codes are not looked at, since the pointers carry the result: if the prepare
    // fails, `stmt` stays null, sqlite3_step() gives SQLITE_MISUSE and `found` is false.
    // Finalizing or closing a null pointer does nothing.
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                       "sqlite_master WHERE name = 'file'",
                       -1, &stmt, nullptr);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    if (found) {
        rootPage = sqlite3_column_int(stmt, 0);
        pageSize = sqlite3_column_int(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    // Page 1 begins with SQLite's 100-byte file header, so the page type is the first byte of a
    // page only from page 2 on, and 512 is the smallest page size SQLite allows. The offsets in
    // spoil() rest on both.
    return found && rootPage >= 2 && pageSize >= 512;
}

// A library file spoilt as `kind` says, and what holds it while the case runs.
struct Damaged
{
    QString path;
    // The lock and the write protection must outlast spoil(), so they are kept here until the test
    // resets them. For the other kinds both stay null.
    std::unique_ptr<OtherProgram> locker;
    std::unique_ptr<test::WriteProtection> protection;
    // Filled in by the test after spoil(), as the state the file must still have at the end.
    QByteArray bytes;
    QDateTime modified;
};

// Returns false when the case could not be set up, which includes an unknown `kind`.
bool spoil(MainWindowFixture &w, const QString &kind, Damaged &d)
{
    d.path = w.libraryFolder() + u'/' + QString(kind).replace(u' ', u'-') + QStringLiteral(".mdb");
    const QString &path = d.path;
    if (kind == u"text file") {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("Shopping list\nmilk\nbread\n") > 0;
    }
    if (kind == u"empty") {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    }
    if (kind == u"foreign database") {
        QFile(path).open(QIODevice::WriteOnly); // SQLite takes an empty file for a new database
        OtherProgram other(path);
        return other.execute("CREATE TABLE recipes (name TEXT, minutes INTEGER);"
                             "INSERT INTO recipes VALUES ('soup', 20);") == SQLITE_OK;
    }
    // The kinds below start from a whole library and spoil one thing about it. Comparing the paths
    // makes sure the library lies where `d.path` says.
    if (w.makeLibrary(QFileInfo(path).fileName()) != path)
        return false;
    if (kind == u"truncated") {
        QFile f(path);
        // A library is a whole number of pages, so the extra 100 bytes put the cut inside a page.
        // Ten pages of 4096 bytes, 40960 in all, become 20580: five pages and 100 bytes.
        return f.resize(f.size() / 2 + 100);
    }
    if (kind == u"bit-flipped") {
        // One bit of the page type of table `file`'s root page: no page type SQLite knows.
        int root = 0;
        int pageSize = 0;
        if (!rootOfFile(path, root, pageSize))
            return false;
        QFile f(path);
        // Pages count from 1: with 4096-byte pages, page 3 starts at byte 8192. The cast makes the
        // product 64 bits wide.
        if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(root - 1) * pageSize))
            return false;
        char type = 0;
        if (!f.getChar(&type))
            return false;
        // getChar() moved the position on by one; without seeking back, the byte after the page
        // type would be overwritten.
        f.seek(qint64(root - 1) * pageSize);
        // A table leaf, 0x0D, becomes 0x4D and an inner table page, 0x05, becomes 0x45.
        return f.putChar(char(type ^ 0x40));
    }
    if (kind == u"read-only") {
        // True even if the protection has no effect here; the test asks isOn() and skips the case
        // then.
        d.protection = std::make_unique<test::WriteProtection>(path);
        return true;
    }
    if (kind == u"locked") {
        d.locker = std::make_unique<OtherProgram>(path);
        // The transaction is left open, so the exclusive lock lasts until `locker` is reset.
        return d.locker->execute("BEGIN EXCLUSIVE") == SQLITE_OK;
    }
    return false;
}

// Everything in the library's folder, but the fixture's settings.
QStringList folderEntries(MainWindowFixture &w)
{
    // Hidden entries are listed too, so that a leftover with a leading dot shows. Sorting by name
    // lets two lists be compared directly.
    return QDir(w.libraryFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestDamagedLibraries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedWithAMessageAndLeftAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("atStartUp");
        QTest::addColumn<QString>("reason");
        const struct
        {
            const char *kind;
            const char *reason;
        } cases[] = {
            {"truncated", "damaged or truncated"},
            {"bit-flipped", "damaged or truncated"},
            {"empty", "is not a library database"},
            {"foreign database", "is not a library database"},
            {"text file", "is not a library database"},
            {"read-only", "the file is read-only"},
            {"locked", "locked by another program"},
        };
        for (const auto &c : cases) {
            for (const bool startUp : {false, true}) {
                QTest::addRow("%s, %s", c.kind, startUp ? "at start-up" : "Open Library")
                    << QString::fromLatin1(c.kind) << startUp << QString::fromLatin1(c.reason);
            }
        }
    }
    void refusedWithAMessageAndLeftAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(bool, atStartUp);
        QFETCH(QString, reason);
        // The window is loaded only by w.load() below, so the file and the start-up setting can be
        // prepared before it.
        MainWindowFixture w({}, MainWindowFixture::Deferred);
        Damaged d;
        QVERIFY(spoil(w, kind, d));
        if (d.protection && !d.protection->isOn())
            QSKIP("cannot make the file read-only here");
        {
            QFile f(d.path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            d.bytes = f.readAll();
        }
        // Taken after spoiling, so the spoilt state is what has to survive.
        d.modified = QFileInfo(d.path).fileTime(QFileDevice::FileModificationTime);
        const QStringList entries = folderEntries(w);

        if (atStartUp) {
            // Start-up meets the file during load(), so both the setting and the answer to the
            // message must be in place before it.
            w.settings().saveSetting("LibLoaded", d.path + u';');
            w.prompts().queueMessage(MsgResult::OK);
        }
        w.load();
        frmMain &main = w.main();
        if (!atStartUp) {
            const QString path = d.path;
            // The answers are queued before the action is triggered, because the dialog and the
            // message come up while trigger() runs.
            w.prompts().queueDialog(
                [path](QDialog &dialog) {
                    auto &lib = static_cast<frmLib &>(dialog);
                    lib.Text1->setText(QFileInfo(path).completeBaseName());
                    lib.Text2->setText(path);
                    lib.OKButton->click();
                    return dialog.result();
                },
                "zelvik::frmLib");
            w.prompts().queueMessage(MsgResult::OK);
            main.findChild<QAction *>(QStringLiteral("mnuFileOpenLib"))->trigger();
        }
        // Fails if a queued dialog or message never came up.
        QVERIFY(w.prompts().allAnswered());
        const QStringList shown = w.prompts().messageTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.constFirst().contains(
                     QStringLiteral("Cannot open the library '%1'").arg(d.path)) &&
                     shown.constFirst().contains(reason),
                 qPrintable(shown.constFirst()));

        QCOMPARE(main.LIB_CNT(), qint16(0));
        QCOMPARE(main.libraries().openLibraryList(), QString());
        QCOMPARE(main.tvTreeView->Count(), 0);
        QVERIFY(!db::Connection::isFileOpen(d.path));
        w.unload();
        // In the start-up case the setting named the file before, so it must have been dropped;
        // otherwise the next start would try it again.
        QVERIFY(!w.settings().getSetting("LibLoaded").contains(d.path));

        // The lock and the protection go first, so that the file can be read whatever its kind.
        d.locker.reset();
        d.protection.reset();
        QFile f(d.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), d.bytes);
        QCOMPARE(QFileInfo(d.path).fileTime(QFileDevice::FileModificationTime), d.modified);
        QCOMPARE(folderEntries(w), entries); // no journal, no temporary directory
    }
};

ZELVIK_TEST(TestDamagedLibraries)
#include "tst_damagedlibraries.moc"
