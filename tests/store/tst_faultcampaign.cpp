// Every writer under a failure at each of its steps, with each error the system or the engine
// really gives there: import, copy between libraries, move (within a library and into another),
// purge, compact, restore and the update of blocks. A clean run of each counts its steps, then each
// step fails in turn with each error (file steps: ENOSPC, EIO, EACCES; statements and commits:
// SQLITE_BUSY, SQLITE_IOERR, and SQLITE_FULL with the transaction rolled back as SQLite does on a
// full disk). After each run the libraries are opened again as the program opens them and checked,
// and the user must have been told, naming the error. The totals are printed at the end:
//   fault campaign: R runs (operations x fault points x errors), V violations, S silent successes

#include "FileBytes.h"
#include "LibraryCheck.h"
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "SourceTree.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "collections/ItemCopier.h"
#include "collections/PlacementCommands.h"
#include "collections/Purger.h"
#include "collections/frmCopyToCol.h"
#include "collections/frmSelGp.h"
#include "files/BlockUpdate.h"
#include "files/Importer.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryMaintenance.h"
#include "store/Naming.h"
#include "store/engine/Compact.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/JetSql.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <sqlite3.h>

using namespace zelvik;
using db::FaultInjector;
using db::FaultPoint;
using test::LibraryContent;
using test::MainWindowFixture;
using test::TestLibrary;

// Lets a FaultPoint travel in a QVariant, which addColumn() and QFETCH need. The macro has to
// stand outside any namespace, hence its place before the anonymous one.
Q_DECLARE_METATYPE(zelvik::db::FaultPoint)

namespace {

// The values pass through an int column of the test data and are cast back in the test, so they
// need no metatype of their own.
enum class Operation { Import, Copy, Move, MoveAcross, Purge, Compact, Restore, Update };

// The name becomes part of the row's name. The switch has no default, so that a compiler can warn
// when a new operation lacks a case.
const char *operationName(Operation op)
{
    switch (op) {
    case Operation::Import:
        return "import";
    case Operation::Copy:
        return "copy to another library";
    case Operation::Move:
        return "move";
    case Operation::MoveAcross:
        return "move to another library";
    case Operation::Purge:
        return "purge";
    case Operation::Compact:
        return "compact";
    case Operation::Restore:
        return "restore";
    case Operation::Update:
        return "update blocks";
    }
    return "";
}

// Tells the two sets of error numbers apart: file steps fail with errno values, statements and
// commits with SQLite result codes. A point added to FaultPoint counts as a file step unless it is
// named here.
bool isFilePoint(FaultPoint point)
{
    return point != FaultPoint::Statement && point != FaultPoint::Commit;
}

// The errors each kind of step fails with.
QList<int> errorsOf(FaultPoint point)
{
    if (isFilePoint(point))
        return {ENOSPC, EIO, EACCES};
    return {SQLITE_BUSY, SQLITE_IOERR, SQLITE_FULL};
}

QString errorName(FaultPoint point, int error)
{
    // The point must decide first, because the numbers overlap: on Linux EIO and SQLITE_BUSY are
    // both 5, and EACCES and SQLITE_FULL are both 13. The number alone would give some rows the
    // wrong name.
    if (isFilePoint(point)) {
        switch (error) {
        case ENOSPC:
            return QStringLiteral("ENOSPC");
        case EIO:
            return QStringLiteral("EIO");
        case EACCES:
            return QStringLiteral("EACCES");
        }
    }
    switch (error) {
    case SQLITE_BUSY:
        return QStringLiteral("SQLITE_BUSY");
    case SQLITE_IOERR:
        return QStringLiteral("SQLITE_IOERR");
    case SQLITE_FULL:
        return QStringLiteral("SQLITE_FULL");
    }
    return QString::number(error);
}

// The text of the error that a message naming it must hold.
QString errorText(FaultPoint point, int error)
{
    // The expected text comes from the same system and SQLite calls that turn a number into words,
    // so it follows the platform and the language. SQLITE_FULL, for one, reads "database or disk
    // is full".
    return isFilePoint(point) ? qt_error_string(error) : QString::fromUtf8(sqlite3_errstr(error));
}

// A file item with its stored copy of `bytes`.
QString storedFile(db::Connection &connection, const QString &databasePath, const QString &parent,
                   const QString &name, const QByteArray &bytes)
{
    // The row comes first, since the path of the stored copy is built from the new item's ID.
    const QString id =
        LibraryContent(connection).file(parent, name, QStringLiteral("pdf"), qint64(bytes.size()));
    // qFail() records the failure but does not leave the function, so the ID is returned all the
    // same. QVERIFY cannot be used here, as it returns without a value.
    if (!test::writeFileBytes(myDB::StoredCopyPath(databasePath, id, QStringLiteral("pdf")), bytes))
        QTest::qFail("cannot write a stored copy", __FILE__, __LINE__);
    return id;
}

// The check of one library: the program's check and the leftovers in its temporary directory,
// and item rows without any link.
QStringList problemsOf(db::Connection &connection, const QString &path, bool allowOrphans)
{
    // Returns one line per problem; an empty list means a sound library. The extra query counts
    // every row of FileRelation as a link, also one whose delFlag is set, so an item in the trash
    // is no problem but one that lost its last row is.
    QStringList found = test::libraryProblems(connection, path, allowOrphans);
    for (const QString &id :
         test::rows(connection, QStringLiteral("select ID from file where ID not in "
                                               "(select ChildID from FileRelation)")))
        found << QStringLiteral("item %1 has no link").arg(id);
    return found;
}

// One writer on libraries of its own.
class Scenario
{
public:
    // Scenarios are owned and destroyed through a pointer to this base, so the destructor has to
    // be virtual for their libraries and folders to be cleaned up.
    virtual ~Scenario() = default;
    // Runs the operation; returns what the user was told of a failure (empty: nothing).
    virtual QString run(FaultInjector &faults) = 0;
    // The libraries, opened again as the program opens them, checked (one line per problem,
    // prefixed with the library's name).
    virtual QStringList problems(bool allowOrphans) = 0;
    // The connections the operation writes through that are open during it (an engine that
    // rolls back the transaction on a full disk does so on these).
    virtual QList<db::Connection *> writers() { return {}; }
};

// Closing first drops whatever the connection still held, such as an open transaction, so the
// check sees what is really in the file. The connection is open again on return, and callers go on
// to query or close it.
QStringList reopenedProblems(TestLibrary &lib, const QString &name, bool allowOrphans)
{
    lib.closeConnection();
    lib.reopen();
    QStringList found;
    for (const QString &problem : problemsOf(lib.connection(), lib.path(), allowOrphans))
        found << name + QStringLiteral(": ") + problem;
    return found;
}

// Imports a folder with a subfolder and a single file beside it, four files in all. The
// constructor builds everything before the injector is known, so only the steps of the import
// itself are counted or failed.
class ImportScenario : public Scenario
{
public:
    ImportScenario()
    {
        src.file(QStringLiteral("Docs/a.pdf"), "alpha");
        src.file(QStringLiteral("Docs/b.txt"), "bravo, a little longer");
        src.file(QStringLiteral("Docs/Sub/c.doc"), QByteArray(70000, 'c'));
        paths = {src.path(QStringLiteral("Docs")), src.file(QStringLiteral("top.txt"), "top")};
    }
    QString run(FaultInjector &faults) override
    {
        files::Importer importer(lib.connection(), lib.path());
        files::ImportOptions options;
        // Four files in batches of two need more than one batch, so that some faults strike when
        // earlier files are already committed. What was committed must then be sound by itself.
        options.batchFiles = 2;
        importer.setOptions(options);
        importer.setFaultInjector(&faults);
        const files::ImportResult result = importer.importFiles(QStringLiteral("0"), paths);
        // An empty text stands for success. The clean run is held to that, and a run with a fault
        // must return the text of its error here.
        return result.failure ? result.failure->message() : QString();
    }
    QStringList problems(bool allowOrphans) override
    {
        return reopenedProblems(lib, QStringLiteral("library"), allowOrphans);
    }
    QList<db::Connection *> writers() override { return {&lib.connection()}; }

private:
    TestLibrary lib;
    test::SourceTree src;
    QStringList paths;
};

// Copies the collection Top into an empty second library. Top holds f1, f3 and Sub, and Sub holds
// f2 and again f3, so five items and a shared one are copied from a single starting ID.
class CopyScenario : public Scenario
{
public:
    CopyScenario()
    {
        LibraryContent c(src.connection());
        top = c.collection(QStringLiteral("0"), QStringLiteral("Top"));
        storedFile(src.connection(), src.path(), top, QStringLiteral("f1"), "one");
        const QString sub = c.collection(top, QStringLiteral("Sub"));
        storedFile(src.connection(), src.path(), sub, QStringLiteral("f2"), QByteArray(5000, 't'));
        const QString f3 = storedFile(src.connection(), src.path(), top, QStringLiteral("f3"), "3");
        c.link(sub, f3); // met twice: copied once, linked twice
    }
    QString run(FaultInjector &faults) override
    {
        collections::ItemCopier copier(src.connection(), src.path(), dst.connection(), dst.path());
        collections::CopyOptions options;
        // Two items per batch spread the five over several batches, so a fault can hit between
        // committed parts of the same tree.
        options.batchItems = 2;
        copier.setOptions(options);
        copier.setFaultInjector(&faults);
        const collections::CopyResult result = copier.copyItems({top}, QStringLiteral("0"));
        return result.failure ? result.failure->message() : QString();
    }
    QStringList problems(bool allowOrphans) override
    {
        // The source is checked as well: a failed copy must not harm the library it reads from.
        return reopenedProblems(src, QStringLiteral("source"), allowOrphans) +
               reopenedProblems(dst, QStringLiteral("destination"), allowOrphans);
    }
    // Only the destination is named, so the staged rollback for a full disk leaves the source's
    // connection alone.
    QList<db::Connection *> writers() override { return {&dst.connection()}; }

private:
    TestLibrary src{QStringLiteral("src.mdb")};
    TestLibrary dst{QStringLiteral("dst.mdb")};
    QString top;
};

// The purger reports failures through an observer and not in a result, so the scenario is its own
// observer and gathers the texts in `told` for run() to return.
class PurgeScenario : public Scenario, collections::PurgeObserver
{
public:
    // Two deleted links are purged: Top, with a file, a shared file and a nested collection below
    // it, and a lone file. This covers a whole tree going, a file that must survive through its
    // other link, and an item with nothing below it.
    PurgeScenario()
    {
        LibraryContent c(lib.connection());
        const QString top = c.collection(QStringLiteral("0"), QStringLiteral("Top"));
        storedFile(lib.connection(), lib.path(), top, QStringLiteral("a"), "aaa");
        const QString shared =
            storedFile(lib.connection(), lib.path(), top, QStringLiteral("shared"), "s");
        c.link(QStringLiteral("0"), shared); // keeps a link: stays
        const QString sub = c.collection(top, QStringLiteral("Sub"));
        storedFile(lib.connection(), lib.path(), sub, QStringLiteral("deep"),
                   QByteArray(3000, 'd'));
        c.deleteLink(QStringLiteral("0"), top);
        const QString lone = storedFile(lib.connection(), lib.path(), QStringLiteral("0"),
                                        QStringLiteral("lone"), "lone");
        c.deleteLink(QStringLiteral("0"), lone);
        // Each entry is a parent and a child, naming the deleted link and not just the item.
        entries = {{QStringLiteral("0"), top}, {QStringLiteral("0"), lone}};
    }
    QString run(FaultInjector &faults) override
    {
        told.clear();
        collections::Purger purger(lib.connection(), lib.path(), this);
        // One entry per batch puts the two entries into batches of their own, so the second can
        // fail after the first is done.
        purger.setBatchEntries(1);
        purger.setFaultInjector(&faults);
        purger.purge(entries);
        return told.join(u'\n');
    }
    QStringList problems(bool allowOrphans) override
    {
        return reopenedProblems(lib, QStringLiteral("library"), allowOrphans);
    }
    QList<db::Connection *> writers() override { return {&lib.connection()}; }

    void removalFailed(const QString &path, int error) override
    {
        // Carries the system's text for the errno value, which is what errorText() gives for a
        // file step.
        told << path + QStringLiteral(": ") + qt_error_string(error);
    }
    void databaseFailed(const collections::PurgeEntry &, const QString &source,
                        const QString &description) override
    {
        // `description` has to bring the SQLite text along; the entry itself is not needed for the
        // check.
        told << source + QStringLiteral("->") + description;
    }

private:
    TestLibrary lib;
    std::vector<collections::PurgeEntry> entries;
    QStringList told;
};

// A library with items and stored copies, worked on as a closed file.
class FileScenario : public Scenario
{
public:
    // Serves both compact and restore, which take a path and open the file themselves. It names no
    // writers(), as no connection of its own is open while they run, so the staged rollback does
    // nothing here and only the injected error remains.
    explicit FileScenario(bool restore) : m_restore(restore)
    {
        LibraryContent c(lib.connection());
        const QString top = c.collection(QStringLiteral("0"), QStringLiteral("Top"));
        storedFile(lib.connection(), lib.path(), top, QStringLiteral("f"), "file");
        const QString gone = c.collection(QStringLiteral("0"), QStringLiteral("Gone"));
        // The rows are removed by plain SQL, link before item, because deleteLink() is not meant
        // here: the space has to be given up for the compaction to have something to reclaim.
        c.execute(QStringLiteral("DELETE FROM FileRelation WHERE ChildID = ") + gone);
        c.execute(QStringLiteral("DELETE FROM file WHERE ID = ") + gone); // a free page
        if (m_restore) {
            // The connection is closed while the file is copied, so the backup is a complete
            // database. The collection added afterwards makes the library differ from its backup,
            // so a restore has something to undo.
            lib.closeConnection();
            QFile::copy(lib.path(), compactdb::backupPath(lib.path()));
            lib.reopen();
            LibraryContent(lib.connection())
                .collection(QStringLiteral("0"), QStringLiteral("After the backup"));
        }
        lib.closeConnection();
    }
    QString run(FaultInjector &faults) override
    {
        try {
            if (m_restore)
                db::restoreBackup(lib.path(), compactdb::backupPath(lib.path()), &faults);
            else
                compactdb::CompactDatabase(lib.path(), compactdb::backupPath(lib.path()),
                                           compactdb::scratchPath(scratch.path() + u'/'), &faults);
        } catch (const db::DbError &e) {
            // These two operations report by exception, which is turned into the text that the
            // other scenarios return.
            return e.message();
        }
        return QString();
    }
    QStringList problems(bool allowOrphans) override
    {
        QStringList found = reopenedProblems(lib, QStringLiteral("library"), allowOrphans);
        // Puts the library back into the closed state the constructor left it in.
        lib.closeConnection();
        // The scratch file must be gone after success and failure alike. A restore is given no
        // scratch path, so there the folder simply stays empty.
        if (!QDir(scratch.path()).isEmpty())
            found << QStringLiteral("scratch file left: ") +
                         QDir(scratch.path())
                             .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                             .join(u' ');
        return found;
    }

private:
    TestLibrary lib;
    QTemporaryDir scratch;
    bool m_restore;
};

// Update All's work: two items held in blocks whose working copies changed, written back.
class UpdateScenario : public Scenario
{
public:
    // Gives each item known old values, the block content 'old' and a date in 2020, and a working
    // copy on disk with new content. Old and new can then be told apart in problems() without
    // knowing the exact new date.
    UpdateScenario()
    {
        LibraryContent c(lib.connection());
        for (const int block : {7, 8}) {
            const QString id =
                c.file(QStringLiteral("0"), QStringLiteral("held"), QStringLiteral("txt"));
            c.execute(
                QStringLiteral("INSERT INTO block (BlockID, block) VALUES (%1, 'old')").arg(block));
            c.execute(QStringLiteral("UPDATE file SET BlockID = %1, FileModifyDate = %2 WHERE "
                                     "ID = ")
                          .arg(block)
                          .arg(db::jetDateLiteral(QDateTime(QDate(2020, 1, 1), QTime(9, 0)))) +
                      id);
            const QString path = files::workingCopyPath(
                lib.connection(), lib.path(), id, QString::number(block), QStringLiteral("txt"));
            test::writeFileBytes(path, "new content of block " + QByteArray::number(block));
            candidates.push_back({id, QString::number(block), path});
        }
    }
    QString run(FaultInjector &faults) override
    {
        QStringList told;
        // The loop goes on after a failure, so a fault in block 7 still lets block 8 be tried, and
        // the texts are joined.
        for (const files::UpdateCandidate &candidate : candidates) {
            const QString error = files::updateCandidate(lib.connection(), candidate, &faults);
            if (!error.isEmpty())
                told << error;
        }
        return told.join(u'\n');
    }
    QStringList problems(bool allowOrphans) override
    {
        QStringList found = reopenedProblems(lib, QStringLiteral("library"), allowOrphans);
        // Each block and its item's date changed together or not at all.
        for (const files::UpdateCandidate &candidate : candidates) {
            // A block that no longer reads 'old' was written, and a date outside 2020 was changed.
            // After a failure at the commit both must be false; written 1 with date changed 0
            // means that half of the update stayed.
            const bool written =
                test::scalar(lib.connection(), QStringLiteral("select block from block where "
                                                              "BlockID = ") +
                                                   candidate.blockId)
                    .toByteArray() != "old";
            const bool dated = test::scalar(lib.connection(),
                                            QStringLiteral("select FileModifyDate from file where "
                                                           "ID = ") +
                                                candidate.id)
                                   .toDateTime()
                                   .date()
                                   .year() != 2020;
            if (written != dated)
                found << QStringLiteral("block %1 written %2, date changed %3")
                             .arg(candidate.blockId)
                             .arg(written)
                             .arg(dated);
        }
        return found;
    }
    QList<db::Connection *> writers() override { return {&lib.connection()}; }

private:
    TestLibrary lib;
    std::vector<files::UpdateCandidate> candidates;
};

// A move through the window: "Move to Collection ..." of two list items, one of which has a
// deleted link under the destination already; into another library a collection goes as well.
class MoveScenario : public Scenario
{
public:
    // Builds library A as From with f1 and f2, and To with a deleted link to f2. Across libraries,
    // Sub with f3 joins the moved items; f3 is not in `ids`, as it travels inside Sub.
    explicit MoveScenario(bool across) : m_across(across)
    {
        frmMain &main = w.main();
        db::Connection &ca = main.Connection(a);
        LibraryContent c(ca);
        from = c.collection(QStringLiteral("0"), QStringLiteral("From"));
        to = c.collection(QStringLiteral("0"), QStringLiteral("To"));
        ids << storedFile(ca, main.Path(a), from, QStringLiteral("f1"), "one")
            << storedFile(ca, main.Path(a), from, QStringLiteral("f2"), QByteArray(4000, '2'));
        c.link(to, ids[1]);
        c.deleteLink(to, ids[1]);
        if (m_across) {
            const QString sub = c.collection(from, QStringLiteral("Sub"));
            storedFile(ca, main.Path(a), sub, QStringLiteral("f3"), "three");
            ids << sub;
        }
        // The collections were written straight into the database, so the tree is refreshed before
        // the node of From is looked up. Selecting that node brings up the list whose entries
        // run() marks.
        main.FreshTv(QStringLiteral("0;1;"));
        const TreeNode node = main.tvTreeView->find(MainWindowFixture::nodeKey(a, from));
        main.tvTreeView->setSelectedItem(node);
        main.selectNode(node);
    }
    ~MoveScenario() override
    {
        // The body runs before the members are destroyed, so the window can still be reached here.
        // There may be no copy window, hence the test for null.
        if (frmCopyToCol *copies = w.main().findChild<PlacementCommands *>()->copyWindow())
            copies->close();
    }
    QString run(FaultInjector &faults) override
    {
        frmMain &main = w.main();
        main.findChild<PlacementCommands *>()->setFaultInjector(&faults);
        // An empty item clears the selection first, so that exactly the entries in `ids` are
        // moved.
        main.lvListView->setSelectedItem(ListItem());
        for (const QString &id : std::as_const(ids))
            main.lvListView->ListItems(myDB::ItemKey(a, id, from)).setSelected(true);
        const QString key = m_across ? MainWindowFixture::nodeKey(b, QStringLiteral("0"))
                                     : MainWindowFixture::nodeKey(a, to);
        // Old messages are dropped so that the first recorded text below belongs to this move.
        w.prompts().clearRecords();
        w.prompts().queueDialog(
            [key](QDialog &dialog) {
                auto &picker = static_cast<frmSelGp &>(dialog);
                picker.tv->setSelectedItem(picker.tv->find(key));
                picker.cmdOK->click();
                return picker.result();
            },
            QStringLiteral("zelvik::frmSelGp"));
        w.prompts().queueMessage(MsgResult::OK);
        // Taken right before the action, as what a failed move within the library must leave.
        linksBefore = links(a);
        main.findChild<QAction *>(QStringLiteral("popmnu_file_movetocol"))->trigger();
        // The test declares its injector after the scenario, so the injector is destroyed first.
        // Taking it back here keeps the window from holding a dangling pointer, and keeps later
        // steps out of the count.
        main.findChild<PlacementCommands *>()->setFaultInjector(nullptr);
        // A queued answer left over means that the dialog or the message never came. The
        // placeholder holds no error text, so the test counts such a run as silent.
        if (!w.prompts().allAnswered())
            return QStringLiteral("<no message>");
        const QString shown = w.prompts().messageTexts().value(0);
        // The success message is the only sign of success; any other text counts as a failure and
        // is returned as what the user was told.
        failed = !shown.contains(QStringLiteral(" items have been moved to "));
        return failed ? shown : QString();
    }
    // A move within a library is one transaction: a failed one leaves every link as it was.
    // Into another library an item leaves its collection only once its copy is there.
    QStringList moveProblems()
    {
        QStringList found;
        if (!m_across) {
            if (failed && links(a) != linksBefore)
                found << QStringLiteral("a failed move changed links");
            return found;
        }
        // A failed move may stop halfway, so each item is judged alone. If f1 has left From with
        // one copy in B and f2 is still in From, all is well; f1 gone with no copy is a loss, and
        // with two copies a duplicate.
        for (const QString &id : std::as_const(ids)) {
            const bool left =
                test::scalar(w.main().Connection(a),
                             QStringLiteral("select count(*) from FileRelation where ParentID = ") +
                                 from + QStringLiteral(" and ChildID = ") + id +
                                 QStringLiteral(" and delFlag = false"))
                    .toInt() == 0;
            const QString name =
                test::scalar(w.main().Connection(a),
                             QStringLiteral("select name from file where ID = ") + id)
                    .toString();
            // The copy is looked up by name under B's root. The names f1, f2 and Sub differ, so a
            // count of 1 means this very item.
            const int copies =
                test::scalar(w.main().Connection(b),
                             QStringLiteral("select count(*) from file inner join FileRelation on "
                                            "file.ID = FileRelation.ChildID where ParentID = 0 "
                                            "and name = ") +
                                 u'\'' + name + u'\'')
                    .toInt();
            if (left && copies != 1)
                found << QStringLiteral("%1 left its collection with %2 copies")
                             .arg(name)
                             .arg(copies);
            // With the success message shown, every item must have left From.
            if (!failed && !left)
                found << QStringLiteral("%1 was not moved").arg(name);
        }
        return found;
    }
    QStringList problems(bool allowOrphans) override
    {
        QStringList found = moveProblems();
        for (const qint16 lib : {a, b}) {
            // The window keeps its libraries open, so they are checked through its own connections
            // and not reopened. That is why an open transaction is looked for as well: later work
            // would silently join it.
            for (const QString &problem :
                 problemsOf(w.main().Connection(lib), w.main().Path(lib), allowOrphans))
                found << QStringLiteral("library %1: ").arg(lib) + problem;
            if (w.main().Connection(lib).inTransaction())
                found << QStringLiteral("library %1 left in a transaction").arg(lib);
        }
        return found;
    }
    QList<db::Connection *> writers() override
    {
        // A move across libraries changes links in A and adds items in B, so either may have a
        // transaction to roll back. One without a transaction is passed over by the test's action.
        return {&w.main().Connection(a), &w.main().Connection(b)};
    }

private:
    // The window must be declared before `a` and `b`, since their initializers add libraries to it
    // and members are initialized in order of declaration.
    MainWindowFixture w;
    qint16 a = w.addLibrary(QStringLiteral("a.mdb"), QStringLiteral("A"));
    qint16 b = w.addLibrary(QStringLiteral("b.mdb"), QStringLiteral("B"));
    bool m_across;
    QString from;
    QString to;
    QStringList ids;
    QStringList linksBefore;
    bool failed = false;

    QStringList links(qint16 lib)
    {
        // The fixed order makes two snapshots comparable, and delFlag is included so that a link
        // merely marked as deleted also shows as a change.
        return test::rows(w.main().Connection(lib),
                          QStringLiteral("select ParentID, ChildID, delFlag from FileRelation "
                                         "order by ParentID, ChildID"));
    }
};

// Each call builds new libraries, so no run sees what an earlier failure left behind.
std::unique_ptr<Scenario> makeScenario(Operation op)
{
    switch (op) {
    case Operation::Import:
        return std::make_unique<ImportScenario>();
    case Operation::Copy:
        return std::make_unique<CopyScenario>();
    case Operation::Move:
        return std::make_unique<MoveScenario>(false);
    case Operation::MoveAcross:
        return std::make_unique<MoveScenario>(true);
    case Operation::Purge:
        return std::make_unique<PurgeScenario>();
    case Operation::Compact:
        return std::make_unique<FileScenario>(false);
    case Operation::Restore:
        return std::make_unique<FileScenario>(true);
    case Operation::Update:
        return std::make_unique<UpdateScenario>();
    }
    return nullptr;
}

// Totals over all rows. They live outside the test function because it runs anew for each row.
struct Figures
{
    qint64 runs = 0;
    qint64 violations = 0;
    qint64 silent = 0;
};
Figures figures;

} // namespace

// The data function measures how many steps each operation has, and the test function then replays
// the operation once per row with a single fault.
class TestFaultCampaign : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failureAtEveryStepIsToldAndLeavesNothingHalfWritten_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<FaultPoint>("point");
        QTest::addColumn<qint64>("hit");
        QTest::addColumn<int>("error");
        for (Operation op :
             {Operation::Import, Operation::Copy, Operation::Move, Operation::MoveAcross,
              Operation::Purge, Operation::Compact, Operation::Restore, Operation::Update}) {
            // The clean run counts the steps (so that a step added later gets its rows) and must
            // itself succeed and leave sound libraries.
            FaultInjector counter;
            {
                // The counter has no failure set, so it only counts. The inner block destroys the
                // scenario, with its libraries or window, before the rows are added.
                const std::unique_ptr<Scenario> clean = makeScenario(op);
                QCOMPARE(clean->run(counter), QString());
                QCOMPARE(clean->problems(false), QStringList());
            }
            for (FaultPoint point : {FaultPoint::Copy, FaultPoint::Statement, FaultPoint::Commit,
                                     FaultPoint::Flush, FaultPoint::Rename, FaultPoint::Remove}) {
                // Hits count from 1. An operation that reaches Commit three times gets 3 x 3 = 9
                // rows for it, and a point it never reaches gets none.
                for (qint64 hit = 1; hit <= counter.hits(point); ++hit) {
                    for (int error : errorsOf(point))
                        QTest::addRow("%s: %s %lld %s", operationName(op),
                                      qPrintable(db::faultPointName(point)), hit,
                                      qPrintable(errorName(point, error)))
                            << int(op) << point << hit << error;
                }
            }
        }
    }
    void failureAtEveryStepIsToldAndLeavesNothingHalfWritten()
    {
        QFETCH(int, operation);
        QFETCH(FaultPoint, point);
        QFETCH(qint64, hit);
        QFETCH(int, error);
        const std::unique_ptr<Scenario> scenario = makeScenario(Operation(operation));
        FaultInjector faults;
        faults.failAt(point, hit, error);
        // On a full disk SQLite may roll the whole transaction back itself: the writers must
        // cope with the transaction gone when the failing step reports.
        if (error == SQLITE_FULL && !isFilePoint(point)) {
            // The action is called with the step reached, so it compares point and hit to act at
            // the failing step alone. It refers to locals of this function, which outlive the run.
            faults.setAction([&](FaultPoint reached, qint64 n) {
                if (reached != point || n != hit)
                    return;
                for (db::Connection *connection : scenario->writers()) {
                    // Autocommit is off only inside a transaction; outside one a ROLLBACK would
                    // itself be an error.
                    if (connection->isOpen() && !sqlite3_get_autocommit(connection->handle()))
                        sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
                }
            });
        }
        ++figures.runs;
        const QString told = scenario->run(faults);
        // The fault must really have struck, and once. Without this a run that never reached the
        // step would prove nothing about it.
        QCOMPARE(faults.injected(), 1);
        // A failed removal of a purged copy leaves an orphan that no row names (and says so).
        const bool orphanAllowed =
            Operation(operation) == Operation::Purge && point == FaultPoint::Remove;
        const QStringList problems = scenario->problems(orphanAllowed);
        // The figures are updated before the checks, because a failing QCOMPARE or QVERIFY2 leaves
        // the function at once and the run would be missing from the totals.
        if (!problems.isEmpty())
            ++figures.violations;
        // An empty text holds no error text, so a fault the user heard nothing of counts as
        // silent, and so does a message that names another error.
        const bool named = told.contains(errorText(point, error));
        if (!named)
            ++figures.silent;
        QCOMPARE(problems, QStringList());
        QVERIFY2(named, qPrintable(QStringLiteral("told: '%1'").arg(told)));
    }

    // Qt Test calls this once after the last row, when the totals are complete.
    void cleanupTestCase()
    {
        qInfo("fault campaign: %lld runs (operations x fault points x errors), %lld violations, "
              "%lld silent successes",
              figures.runs, figures.violations, figures.silent);
    }
};

ZELVIK_TEST(TestFaultCampaign)
#include "tst_faultcampaign.moc"
