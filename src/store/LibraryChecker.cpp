/*
 * Checks a library database against itself and against the stored copies in its temporary
 * directory, and carries out the repairs that the findings allow. checkLibrary fills a
 * LibraryCheckReport from rows, files and skipped index items, on a writable connection inside a
 * transaction that keeps other writers out. The report's can... methods decide which repairs are
 * open, and problems and text turn it into lines to show. handLostItems and recountLinks work from
 * a report made earlier, while removeOrphans makes a new one. When both row repairs are wanted,
 * the recount fits after the lost items, whose new links it then counts.
 */
#include "store/LibraryChecker.h"

#include "fulltext/FullTextIndex.h"

#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLibraryCheck, "zelvik.store.check")

namespace zelvik::store {

namespace {

const QString Source = QStringLiteral("Library check");
constexpr QLatin1StringView ImportPrefix(".zelvik-import-");

// Every row of `sql` as its columns' texts (NULL as "NULL"). Throws DbError when it fails.
QList<QStringList> query(db::Connection &connection, const char *sql)
{
    QList<QStringList> rows;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw db::DbError(Source, QString::fromUtf8(sqlite3_errmsg(connection.handle())),
                          sqlite3_errcode(connection.handle()));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            row << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        rows.append(row);
    }
    sqlite3_finalize(stmt);
    // The statement is released before this throw, and rc still holds the result of the last step.
    // A failure halfway throws, so a partial list is never taken for a whole one.
    if (rc != SQLITE_DONE)
        throw db::DbError(Source, QString::fromUtf8(sqlite3_errstr(rc)), rc);
    return rows;
}

// Gives a database NULL back as a null string; otherwise an item without an extension would get a
// file name built from the text "NULL".
QString orNull(const QString &value)
{
    return value == u"NULL" ? QString() : value;
}

// Whether the marker at `path` is held by an import that still runs (its flock).
bool markerLocked(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A non-blocking try for the exclusive lock fails at once while another open handle holds one.
    // If it succeeds, the lock was free and is given back straight away.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

// A name the import or purge would give a stored copy: decimal digits, then "." and more.
bool looksLikeStoredCopy(const QString &name)
{
    qsizetype digits = 0;
    while (digits < name.size() && name[digits].isDigit() && name[digits].unicode() < 128)
        ++digits;
    // "123" and "123.pdf" match; "12a.pdf" and ".pdf" do not.
    return digits > 0 && (digits == name.size() || name[digits] == u'.');
}

// Compares both ways: first each file row is turned into the names it accounts for, with missing
// or wrongly sized copies noted, then each file in the directory is checked against those names.
// The first pass must be complete before the second, or copies in use would be listed as orphans,
// which removeOrphans deletes.
void checkFiles(db::Connection &connection, LibraryCheckReport *report)
{
    const QString dir = myDB::TempDir(report->databasePath);
    QSet<QString> named{QStringLiteral("backup.mdb"), QStringLiteral("backup.mdb.part")};
    for (const QStringList &row :
         query(connection, "SELECT ID, ext, FileSize, type, BlockID FROM file")) {
        const QString ext = orNull(row[1]);
        const QString name = myDB::StoredCopyName(row[0], ext);
        named.insert(name);
        if (row[4] != u"NULL")
            named.insert(myDB::StoredCopyName(row[4], ext));
        // Only FIL rows without a BlockID have their copy looked up on disk.
        if (row[3] != u"FIL" || row[4] != u"NULL")
            continue;
        const QFileInfo copy(dir + u'/' + name);
        // Sizes are compared as text, so a FileSize of NULL differs from every size. A copy of
        // 1024 bytes with FileSize 1000 is noted as "12.pdf: 1024 bytes, FileSize 1000".
        if (!copy.exists())
            report->missingCopies << QStringLiteral("item %1: %2").arg(row[0], name);
        else if (QString::number(copy.size()) != row[2])
            report->wrongSizes << QStringLiteral("%1: %2 bytes, FileSize %3")
                                      .arg(name)
                                      .arg(copy.size())
                                      .arg(row[2]);
    }
    // Hidden is needed because the import files start with a dot and would otherwise go unseen.
    const QStringList files =
        QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : files) {
        if (named.contains(name))
            continue;
        if (name.startsWith(ImportPrefix) && name.endsWith(QLatin1String(".marker"))) {
            // A marker is listed whether locked or not. A single locked one sets importRunning,
            // and canRemoveOrphans then refuses for the whole library.
            report->importMarkers << name;
            if (markerLocked(dir + u'/' + name))
                report->importRunning = true;
        } else if (name.startsWith(ImportPrefix) && name.endsWith(QLatin1String(".marker-new"))) {
            // A marker being made: locked by its import while that runs; unlocked, the leftover
            // of an import killed before its marker was in place, which nothing reads.
            if (markerLocked(dir + u'/' + name))
                report->importRunning = true;
            else
                report->orphans << name;
        } else if ((name.startsWith(ImportPrefix) && name.endsWith(QLatin1String(".part"))) ||
                   looksLikeStoredCopy(name)) {
            // Only names of a known shape become orphans and so open to removal; the rest goes to
            // unknownFiles, which no repair touches.
            report->orphans << name;
        } else {
            report->unknownFiles << name;
        }
    }
}

void checkRows(db::Connection &connection, LibraryCheckReport *report)
{
    // SQLite answers with the single row "ok" when it finds nothing, otherwise with rows that
    // describe the problems.
    for (const QStringList &row : query(connection, "PRAGMA integrity_check")) {
        if (row.value(0) != u"ok")
            report->integrity << row.value(0);
    }
    // IS NOT compares NULL like a value, so an item with an empty linknum is listed as well; <>
    // would drop it. NULL is recorded as -1: an empty linknum with two link rows gives -1 and 2.
    for (const QStringList &row :
         query(connection, "SELECT ID, linknum, (SELECT count(*) FROM FileRelation "
                           "WHERE ChildID = file.ID) AS n FROM file WHERE linknum IS NOT "
                           "(SELECT count(*) FROM FileRelation WHERE ChildID = file.ID) "
                           "ORDER BY ID")) {
        report->wrongLinkCounts.append({row[0].toLongLong(),
                                        row[1] == u"NULL" ? -1 : row[1].toLongLong(),
                                        row[2].toLongLong()});
        if (row[2] == u"0")
            report->unlinkedItems.append(row[0].toLongLong());
    }
    // An item whose linknum says 0 is not listed above, but has no link either.
    for (const QStringList &row :
         query(connection, "SELECT ID FROM file WHERE linknum = 0 AND NOT EXISTS "
                           "(SELECT 1 FROM FileRelation WHERE ChildID = file.ID) ORDER BY ID"))
        report->unlinkedItems.append(row[0].toLongLong());
    // Both queries sort by ID, but the second list was put after the first: 5, 9 and 7 become 5,
    // 7, 9. They share no item, as one wants linknum different from the count and the other equal
    // to it.
    std::sort(report->unlinkedItems.begin(), report->unlinkedItems.end());
    for (const QStringList &row :
         query(connection, "SELECT ParentID, ChildID FROM FileRelation WHERE ChildID NOT IN "
                           "(SELECT ID FROM file) OR (ParentID IS NOT NULL AND ParentID NOT IN "
                           "(SELECT ID FROM file))"))
        report->danglingLinks.append({row[0], row[1]});
    // Item 3 must also have the type GRO; without this flag handLostItems does nothing and the
    // report says the collection is missing.
    report->hasLostItems =
        !query(connection, "SELECT ID FROM file WHERE ID = 3 AND type = 'GRO'").isEmpty();
}

// Guards the repairs against a report that allows none. A refused report has empty lists because
// nothing was looked at, so acting on it would pass for a repair that found nothing to do;
// throwing makes the mistake visible.
void requireChecked(const LibraryCheckReport &report)
{
    if (!report.refusal.isEmpty() || report.readOnly)
        throw db::DbError(Source, QStringLiteral("the library was not checked for repair"),
                          SQLITE_MISUSE);
}

} // namespace

LibraryCheckReport checkLibrary(db::Connection &connection, const QString &databasePath)
{
    LibraryCheckReport report;
    report.databasePath = databasePath;
    // On this same connection the check would see the uncommitted rows of that work, so it stops
    // before reading anything.
    if (connection.inTransaction()) {
        report.refusal = QStringLiteral("Other work of this program is writing the library %1; "
                                        "check it again when that work has ended.")
                             .arg(databasePath);
        return report;
    }
    report.readOnly = connection.isReadOnly();
    // Optional, so that a read-only connection goes without it and so that it outlives the try
    // block. It lasts until the return, so another writer cannot change the rows while the files
    // are compared with them.
    std::optional<db::Transaction> hold;
    if (!report.readOnly) {
        try {
            hold.emplace(connection);
        } catch (const db::DbError &e) {
            if (e.code() != SQLITE_BUSY && e.code() != SQLITE_LOCKED)
                throw;
            report.refusal = QStringLiteral("The library %1 is locked by another program, so it "
                                            "was not checked. Close the library there, then "
                                            "check it again.")
                                 .arg(databasePath);
            return report;
        }
    }
    checkRows(connection, &report);
    checkFiles(connection, &report);
    for (const fulltext::SkippedItem &item : fulltext::skippedItems(connection))
        report.unindexedFiles << QStringLiteral("item %1: %2").arg(item.id).arg(item.reason);
    // The transaction only kept other writers out while the check looked: it wrote nothing.
    return report;
}

// Links the unlinked items to the collection for lost items. Such an item had no link rows, so the
// new one is its only link and linknum becomes 1 without counting. Inserts and updates share one
// transaction, which keeps link rows and linknum in step. A report with nothing to hand over
// returns without starting one.
void handLostItems(db::Connection &connection, const LibraryCheckReport &report,
                   db::FaultInjector *faults)
{
    requireChecked(report);
    if (!report.canHandLostItems())
        return;
    db::Transaction batch(connection);
    qint64 handed = 0;
    for (const qint64 id : report.unlinkedItems) {
        // Linking the collection to itself would make it its own parent; the root is left out as
        // well.
        if (id == myDB::RootId || id == myDB::LostItemsId)
            continue;
        db::statementFault(faults, db::FaultPoint::Statement);
        connection.execute(QStringLiteral("INSERT INTO FileRelation (ParentID, ChildID) VALUES (") +
                           QString::number(myDB::LostItemsId) + QStringLiteral(", ") +
                           QString::number(id) + u')');
        db::statementFault(faults, db::FaultPoint::Statement);
        connection.execute(QStringLiteral("UPDATE file SET linknum=1 WHERE ID=") +
                           QString::number(id));
        ++handed;
    }
    db::statementFault(faults, db::FaultPoint::Commit);
    batch.commit();
    qCInfo(lcLibraryCheck) << handed << "items handed to the lost items of" << report.databasePath;
}

// Takes only the item IDs from the report and sets linknum to the number of link rows found now.
// If the report saw item 7 with no links and handLostItems has linked it since, the count gives 1
// where the report's own figure would write 0.
void recountLinks(db::Connection &connection, const LibraryCheckReport &report,
                  db::FaultInjector *faults)
{
    requireChecked(report);
    if (!report.canRecount())
        return;
    db::Transaction batch(connection);
    // Counted again inside the transaction: a repair just before (the lost items) added links.
    for (const LibraryCheckReport::LinkCount &wrong : report.wrongLinkCounts) {
        const QByteArray count =
            "SELECT count(*) FROM FileRelation WHERE ChildID = " + QByteArray::number(wrong.id);
        const qint64 links = query(connection, count.constData()).value(0).value(0).toLongLong();
        db::statementFault(faults, db::FaultPoint::Statement);
        connection.execute(QStringLiteral("UPDATE file SET linknum=") + QString::number(links) +
                           QStringLiteral(" WHERE ID=") + QString::number(wrong.id));
    }
    db::statementFault(faults, db::FaultPoint::Commit);
    batch.commit();
    qCInfo(lcLibraryCheck) << report.wrongLinkCounts.size() << "link counts recounted in"
                           << report.databasePath;
}

// Removes those confirmed names that a new check still lists as orphans and returns the ones that
// are gone. It throws when that check is refused or the library is read-only, and returns an empty
// list when an import is running or no orphan is left.
QStringList removeOrphans(db::Connection &connection, const QString &databasePath,
                          const QStringList &confirmedNames, db::FaultInjector *faults)
{
    // Checked afresh: between the listing and the answer an import may have begun, or the
    // library may have been changed so that a listed name is named again.
    const LibraryCheckReport now = checkLibrary(connection, databasePath);
    requireChecked(now);
    if (!now.canRemoveOrphans())
        return {};
    const QString dir = myDB::TempDir(databasePath);
    QStringList removed;
    for (const QString &name : confirmedNames) {
        if (!now.orphans.contains(name))
            continue;
        const QString path = dir + u'/' + name;
        int error = db::fileFault(faults, db::FaultPoint::Remove);
        // An error from fileFault takes the place of the unlink, which is then not tried. errno is
        // read at once, before another call can change it.
        if (error == 0 && ::unlink(QFile::encodeName(path).constData()) != 0)
            error = errno;
        // A file that has already gone counts as removed. Any other error throws and ends the
        // loop; files deleted before it stay deleted.
        if (error != 0 && error != ENOENT)
            throw db::DbError(Source,
                              QStringLiteral("cannot remove %1: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(error))),
                              SQLITE_IOERR);
        removed << name;
    }
    return removed;
}

bool LibraryCheckReport::canRecount() const
{
    return refusal.isEmpty() && !readOnly && !wrongLinkCounts.isEmpty();
}

bool LibraryCheckReport::canHandLostItems() const
{
    if (!refusal.isEmpty() || readOnly || !hasLostItems)
        return false;
    for (const qint64 id : unlinkedItems) {
        if (id != myDB::RootId && id != myDB::LostItemsId)
            return true;
    }
    return false;
}

// A running import blocks the removal because its .part files are listed as orphans too.
bool LibraryCheckReport::canRemoveOrphans() const
{
    return refusal.isEmpty() && !readOnly && !importRunning && !orphans.isEmpty();
}

// Gives one line for each finding, or just the refusal. importMarkers and unindexedFiles are left
// out, so text can list them and still end with "No problems found."
QStringList LibraryCheckReport::problems() const
{
    QStringList lines;
    if (!refusal.isEmpty())
        return {refusal};
    for (const QString &line : integrity)
        lines << QStringLiteral("integrity: ") + line;
    for (const LinkCount &wrong : wrongLinkCounts)
        lines << QStringLiteral("item %1: linknum %2, links %3")
                     .arg(wrong.id)
                     .arg(wrong.linknum < 0 ? QStringLiteral("NULL")
                                            : QString::number(wrong.linknum))
                     .arg(wrong.links);
    for (const Link &link : danglingLinks)
        lines << QStringLiteral("link %1 -> %2 names a missing item")
                     .arg(link.parentId, link.childId);
    for (const qint64 id : unlinkedItems)
        lines << QStringLiteral("item %1 has no link").arg(id);
    for (const QString &line : missingCopies)
        lines << QStringLiteral("no stored copy for ") + line;
    for (const QString &line : wrongSizes)
        lines << QStringLiteral("stored copy ") + line;
    for (const QString &name : orphans)
        lines << QStringLiteral("orphan file ") + name;
    for (const QString &name : unknownFiles)
        lines << QStringLiteral("unknown file ") + name;
    return lines;
}

QString LibraryCheckReport::text() const
{
    QStringList out;
    out << QStringLiteral("Library: ") + databasePath;
    // A refused check filled no lists, so going on would print an "ok" that was never established.
    if (!refusal.isEmpty()) {
        out << refusal;
        return out.join(u'\n');
    }
    // An empty list prints nothing, not even its title. Two entries give a blank line, "Title
    // (2):", the indented entries and then the note, if there is one.
    const auto section = [&out](const QString &title, const QStringList &lines,
                                const QString &note = {}) {
        if (lines.isEmpty())
            return;
        out << QString() << title + QStringLiteral(" (%1):").arg(lines.size());
        for (const QString &line : lines)
            out << QStringLiteral("  ") + line;
        if (!note.isEmpty())
            out << QStringLiteral("  ") + note;
    };
    out << (integrity.isEmpty() ? QStringLiteral("Integrity check: ok")
                                : QStringLiteral("Integrity check: damaged"));
    section(QStringLiteral("Integrity check"), integrity,
            QStringLiteral("Not repaired here: restore the backup or compact the library."));
    QStringList counts;
    // The -1 that stands for NULL is shown as "empty"; a stored 0 stays "0".
    for (const LinkCount &wrong : wrongLinkCounts)
        counts << QStringLiteral("item %1: linknum %2, %3 link rows")
                      .arg(wrong.id)
                      .arg(wrong.linknum < 0 ? QStringLiteral("empty")
                                             : QString::number(wrong.linknum))
                      .arg(wrong.links);
    section(QStringLiteral("Link counts that differ from the link rows"), counts,
            QStringLiteral("Repair counts them again."));
    QStringList links;
    for (const Link &link : danglingLinks)
        links << QStringLiteral("parent %1, child %2").arg(link.parentId, link.childId);
    section(QStringLiteral("Links whose parent or child item is missing"), links,
            QStringLiteral("Not repaired: which item they meant is unknown."));
    QStringList unlinked;
    for (const qint64 id : unlinkedItems)
        unlinked << QStringLiteral("item %1").arg(id);
    section(QStringLiteral("Items without any link"), unlinked,
            hasLostItems ? QStringLiteral("Repair links them into the collection for lost items "
                                          "(the root and that collection itself excepted).")
                         : QStringLiteral("Not repaired: the collection for lost items is "
                                          "missing."));
    section(QStringLiteral("File items whose stored copy is missing"), missingCopies,
            QStringLiteral("Not repaired: the copy cannot be made again."));
    section(QStringLiteral("Stored copies whose size differs from FileSize"), wrongSizes,
            QStringLiteral("Not repaired: which one is right is unknown."));
    section(QStringLiteral("Files in the temporary directory that no item names"), orphans,
            importRunning ? QStringLiteral("Left alone: an import is running into this library.")
                          : QStringLiteral("Repair lists them again and asks before removing "
                                           "them."));
    section(QStringLiteral("Markers of imports"), importMarkers,
            importRunning ? QStringLiteral("Left alone: an import is running.")
                          : QStringLiteral("Left alone: reported when the library is opened."));
    section(QStringLiteral("Files the check does not understand"), unknownFiles,
            QStringLiteral("Left alone."));
    section(QStringLiteral("Files whose text could not be read for the content index"),
            unindexedFiles, QStringLiteral("Left alone: a search by content does not find them."));
    if (readOnly)
        out << QString()
            << QStringLiteral("The library is open read-only: nothing can be repaired.");
    if (problems().isEmpty())
        out << QString() << QStringLiteral("No problems found.");
    return out.join(u'\n');
}

} // namespace zelvik::store
