/*
 * Finds live links whose parent is no tree node and moves them under LostItemsId, in two phases.
 * One pass over the join fills a set of node IDs and a list of live links; parents are checked
 * against the set only after that pass, since a parent's row may come later than its child's.
 * Writes use nested transactions, an outer one per batch and an inner one per link, so a failing
 * link does not cost the batch its earlier ones. The result is filled as the run goes, so the
 * caller can read it after an exception.
 */
#include "collections/GarbageCollector.h"

#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"

#include <QLoggingCategory>
#include <QSet>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcGarbage, "zelvik.collections.garbage")

namespace zelvik {

namespace {

struct Link
{
    qint64 parentId = 0;
    qint64 childId = 0;
};

} // namespace

void collectGarbage(db::Connection &connection, GarbageResult &result, db::FaultInjector *faults,
                    int batchLinks)
{
    // Cleared before any work that can throw, so counts from an earlier run cannot pass for this
    // one's.
    result = {};
    batchLinks = std::max(1, batchLinks);

    // Read everything first: the static result set is closed before anything is written.
    QSet<qint64> nodes{0};
    std::vector<Link> live;
    {
        db::Recordset rows;
        rows.open(
            QStringLiteral(
                "SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID "),
            connection, db::CursorType::Static, db::LockType::Optimistic);
        const int id = rows.fieldIndex(QStringLiteral("ID"));
        const int parent = rows.fieldIndex(QStringLiteral("ParentID"));
        const int deleted = rows.fieldIndex(QStringLiteral("delFlag"));
        const int type = rows.fieldIndex(QStringLiteral("type"));
        for (; !rows.isEOF(); rows.moveNext()) {
            const qint64 childId = rows.value(id).toLongLong();
            const QString kind = rows.value(type).toString().trimmed();
            // This comes before the skip of deleted links: a collection whose only link is deleted
            // still counts as a node, so live links under it are not treated as lost.
            if (kind == u"GRO" || kind == u"REC" || kind == u"SER")
                nodes.insert(childId);
            // The root's link (and a damaged link without parent) has no parent to look up.
            if (childId == 0 || rows.value(deleted).toBool() || rows.isNull(parent))
                continue;
            live.push_back({rows.value(parent).toLongLong(), childId});
        }
        rows.close();
    }

    // Empty until the first lost link, and emptied again after each batch commit. With 1200 lost
    // links and batches of 500, commits follow the 500th and the 1000th, and the last 200 are
    // committed after the loop.
    std::optional<db::Transaction> batch;
    int inBatch = 0;
    qint64 pending = 0;      // handed over in the open batch
    bool committing = false; // a failure now is the batch's commit failing
    const auto commitBatch = [&] {
        committing = true;
        db::statementFault(faults, db::FaultPoint::Commit);
        batch->commit();
        committing = false;
        batch.reset();
        result.handedOver += pending;
        pending = 0;
        inBatch = 0;
    };
    try {
        for (const Link &link : live) {
            ++result.examined;
            if (nodes.contains(link.parentId)) {
                result.lastParentInTree = QString::number(link.parentId);
                continue;
            }
            if (!batch)
                batch.emplace(connection);
            // Nested in the open batch. If a statement throws, this object is destroyed before the
            // catch block is entered, so the batch then holds completed links only.
            db::Transaction item(connection);
            db::statementFault(faults, db::FaultPoint::Statement);
            connection.execute(
                QStringLiteral("UPDATE FileRelation SET ParentID=%1 WHERE delFlag = false and "
                               "ParentID=%2 and ChildID=%3")
                    .arg(LostItemsId)
                    .arg(link.parentId)
                    .arg(link.childId));
            item.commit();
            ++pending;
            qCDebug(lcGarbage) << "link" << link.parentId << link.childId
                               << "to the collection for lost items";
            if (++inBatch >= batchLinks)
                commitBatch();
        }
        if (batch)
            commitBatch();
    } catch (const db::DbError &error) {
        // Keep what the batch handed over before the failure; a failed commit undoes the batch.
        if (batch && !committing && connection.inTransaction()) {
            try {
                // With batches of 500 and a failure at the 700th lost link, 500 are already
                // committed and this commit adds 199, so handedOver ends at 699.
                batch->commit();
                result.handedOver += pending;
            } catch (const db::DbError &) {
            }
        }
        batch.reset();
        qCWarning(lcGarbage) << "garbage collection stopped:" << error.description();
        // Passes on the error that stopped the run, not one from the commit tried above; if that
        // commit failed, handedOver was left unchanged.
        throw;
    }
}

} // namespace zelvik
