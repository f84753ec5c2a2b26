/*
 * Gathers a group's collections onto one item in a single transaction. It checks the kept item,
 * notes where that item's own links lie deleted, and takes one snapshot of the live collections of
 * all the items. From that snapshot it works out both which links the kept item lacks and which
 * links of the others go. The snapshot is read before the first write, so the delete pass still
 * works from the state the link pass started with.
 */
#include "collections/DuplicateKeeper.h"

#include "collections/DuplicateFinder.h"
#include "collections/PlacementCommands.h"
#include "collections/RecycleBin.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"

#include <QSet>

#include <algorithm>

namespace zelvik::collections {

KeepResult keepDuplicate(db::Connection &connection, qint64 keptId, const QList<qint64> &others,
                         db::FaultInjector *faults)
{
    const QString kept = QString::number(keptId);
    KeepResult result;
    // Opened before the first read, so the check of the kept item, the snapshot and the writes
    // belong to one transaction.
    db::Transaction transaction(connection);

    // The kept item's row and every link it has, live or deleted (by parent).
    QSet<qint64> deletedUnder;
    {
        db::Recordset row;
        row.open(QStringLiteral("select type from file where ID = ") + kept, connection,
                 db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        if (row.isEOF() || row.value(0).toString().trimmed() != u"FIL")
            throw db::DbError(QStringLiteral("Find Duplicates"),
                              QStringLiteral("item %1 is no longer an imported file").arg(keptId));
        row.close();
        db::Recordset links;
        links.open(QStringLiteral("select ParentID, delFlag from FileRelation where ChildID = ") +
                       kept,
                   connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        for (; !links.isEOF(); links.moveNext()) {
            // A null parent would convert to 0, which is the root's ID, so such a link is passed
            // over.
            if (!links.isNull(0) && links.value(1).toBool())
                deletedUnder.insert(links.value(0).toLongLong());
        }
        links.close();
    }

    QList<qint64> members = others;
    // If the kept item stayed among the others, the delete loop below would take its own live
    // links as well.
    members.removeAll(keptId);
    const QHash<qint64, QList<qint64>> live =
        readLiveCollections(connection, members + QList{keptId});
    const QList<qint64> keptIn = live.value(keptId);
    // Collections that some other item is in and the kept one is not, each listed once. With the
    // kept item in 5 and two others in {5, 8} and {8, 9}, this gives 8 and 9; the delete loop then
    // makes four calls, one for each link of the others.
    QList<qint64> targets;
    for (const qint64 other : std::as_const(members)) {
        for (const qint64 collection : live.value(other)) {
            if (!keptIn.contains(collection) && !targets.contains(collection))
                targets.append(collection);
        }
    }
    std::sort(targets.begin(), targets.end());
    for (const qint64 collection : std::as_const(targets)) {
        db::statementFault(faults, db::FaultPoint::Statement);
        const QString parent = QString::number(collection);
        // Only targets are restored: a deleted link of the kept item in a collection that none of
        // the others is in stays deleted.
        if (deletedUnder.contains(collection)) {
            RecycleBin::restoreLink(connection, parent, kept);
            ++result.restored;
        } else {
            result.linked += PlacementCommands::linkUnder(connection, parent, {kept}).size();
        }
    }

    std::sort(members.begin(), members.end());
    for (const qint64 other : std::as_const(members)) {
        for (const qint64 collection : live.value(other)) {
            db::statementFault(faults, db::FaultPoint::Statement);
            result.deleted += RecycleBin::deleteLink(connection, QString::number(collection),
                                                     QString::number(other));
        }
    }
    db::statementFault(faults, db::FaultPoint::Commit);
    transaction.commit();
    return result;
}

} // namespace zelvik::collections
