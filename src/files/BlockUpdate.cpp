/*
 * Finds working copies on disk whose time differs from the date stored for their item, and writes
 * them back into the database. scanItem checks one item and fills an UpdateCandidate;
 * updateCandidate later takes that record and stores the bytes and the new date. Both get file
 * times from modificationTime, so the recorded date and the next scan's comparison have the same
 * whole-second precision.
 */
#include "files/BlockUpdate.h"

#include "files/Exporter.h"
#include "store/engine/BinaryStream.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/JetSql.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"
#include "store/myDB.h"

#include <QFileInfo>

namespace zelvik::files {

namespace {

// IDs and block numbers go into SQL texts as plain decimal numbers only.
void requireNumber(const QString &number, const char *what)
{
    bool ok = false;
    number.toLongLong(&ok);
    // toLongLong alone would accept a sign, as in "-5" or "+5"; the test of the first character
    // refuses these.
    if (!ok || number.isEmpty() || !number.at(0).isDigit())
        throw db::DbError(QStringLiteral("UpdateBlock"), QString::fromLatin1(what) +
                                                             QStringLiteral(" is not a number: ") +
                                                             number);
}

} // namespace

void UpdateBlock(db::Connection &connection, const QString &blockId, const QString &fileName)
{
    requireNumber(blockId, "BlockID");
    db::BinaryStream stream;
    // The file is read before the row is opened, so an unreadable file fails with the block
    // untouched.
    stream.loadFromFile(trimSpaces(fileName));
    db::Recordset rs;
    rs.open(QStringLiteral("select * from block where BlockID=") + blockId, connection,
            db::CursorType::Keyset, db::LockType::Optimistic);
    if (rs.isEOF())
        throw db::DbError(QStringLiteral("UpdateBlock"),
                          QStringLiteral("there is no block ") + blockId);
    rs.setValue(QStringLiteral("block"), stream.read());
    rs.update();
    rs.close();
}

QString workingCopyPath(db::Connection &connection, const QString &databasePath,
                        const QString &itemId, const QString &blockId, const QString &ext)
{
    requireNumber(blockId, "BlockID");
    const QString name = myDB::StoredCopyName(blockId, ext);
    // Example: item 7 has block 12 and extension "txt". If file item 12 also has "txt", 12.txt is
    // its stored copy and the result is blocks/12.txt. If item 12 is missing or has "doc", the
    // result is 12.txt. With equal IDs no query is needed.
    if (blockId != itemId) {
        db::Recordset rs;
        rs.open(QStringLiteral("select ext from file where type = 'FIL' and ID = ") + blockId,
                connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        if (!rs.isEOF() && myDB::StoredCopyName(blockId, rs.value(0).toString()) == name)
            return myDB::TempDir(databasePath) + u'/' + QLatin1String(WorkingCopyFolder) + u'/' +
                   name;
    }
    return myDB::TempDir(databasePath) + u'/' + name;
}

std::optional<QDateTime> modificationTime(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    QDateTime time = info.lastModified();
    const QTime t = time.time();
    // Drops the fraction, so 10:15:30.750 becomes 10:15:30. scanItem tests for equality, and a
    // leftover fraction would make a copy differ from a date kept to the second.
    time.setTime(QTime(t.hour(), t.minute(), t.second()));
    return time;
}

ScanResult scanItem(db::Connection &connection, const QString &databasePath, db::Recordset &rs,
                    const QString &itemId, UpdateCandidate &candidate)
{
    // Starting at the first row makes the result independent of where an earlier call left the
    // cursor.
    rs.moveFirst();
    rs.find(QStringLiteral("ID=") + itemId);
    if (rs.isEOF())
        return ScanResult::NoRow;
    const QString blockId = trimSpaces(rs.value(QStringLiteral("BlockID")).toString());
    if (blockId.isEmpty())
        return ScanResult::NotCandidate;
    const QString ext = trimSpaces(rs.value(QStringLiteral("ext")).toString());
    const QVariant stored = rs.value(QStringLiteral("FileModifyDate"));
    const QString path = workingCopyPath(connection, databasePath, itemId, blockId, ext);
    const std::optional<QDateTime> modified = modificationTime(path);
    // Any difference counts, not just a newer file: a copy restored with an older time is a
    // candidate too.
    if (!modified || stored.isNull() || stored.toDateTime() == *modified)
        return ScanResult::NotCandidate;
    // The only place that writes candidate; with the other results the caller's record stays as it
    // was.
    candidate = {itemId, blockId, path};
    return ScanResult::Candidate;
}

QString updateCandidate(db::Connection &connection, const UpdateCandidate &candidate,
                        db::FaultInjector *faults)
{
    try {
        // This ID is joined into the update statement below; UpdateBlock checks the block ID
        // itself.
        requireNumber(candidate.id, "ID");
        // Declared inside the try block, so an exception destroys it uncommitted before the
        // handler returns the text.
        db::Transaction transaction(connection);
        db::statementFault(faults, db::FaultPoint::Statement);
        UpdateBlock(connection, candidate.blockId, candidate.path);
        // The candidate carries no time, so it is read here. If the file has vanished, the throw
        // also discards the block just written.
        const std::optional<QDateTime> modified = modificationTime(candidate.path);
        if (!modified)
            throw db::DbError(QStringLiteral("UpdateBlock"),
                              candidate.path + QStringLiteral(" is gone"));
        db::statementFault(faults, db::FaultPoint::Statement);
        connection.execute(QStringLiteral("Update file set FileModifyDate =") +
                           db::jetDateLiteral(*modified) + QStringLiteral(" where ID=") +
                           candidate.id);
        db::statementFault(faults, db::FaultPoint::Commit);
        transaction.commit();
    } catch (const db::DbError &e) {
        return e.message();
    }
    return {};
}

} // namespace zelvik::files
