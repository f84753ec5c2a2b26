#include "collections/Purger.h"

#include "fulltext/FullTextIndex.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <optional>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcPurge, "zelvik.collections.purge")

namespace zelvik::collections {

namespace {

// Our IDs go into SQL as plain decimal numbers only.
QString checkedId(const QString &text)
{
    const QString id = text.trimmed();
    bool ok = false;
    id.toLongLong(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("Purge"), QStringLiteral("not an item ID: ") + text);
    return id;
}

QString idText(const QVariant &value)
{
    return value.toString().trimmed();
}

} // namespace

struct Purger::Private
{
    Private(db::Connection &c, const QString &path, PurgeObserver *o)
        : connection(c), databasePath(path), observer(o ? o : &silent)
    {
    }

    // What one entry's purge leaves to do once its batch commits.
    struct Outcome
    {
        QStringList copies;
        QStringList nodes;
        qint64 itemsRemoved = 0;
    };

    void statement() { db::statementFault(faults, db::FaultPoint::Statement); }
    void purgeLink(const QString &parentId, const QString &itemId, Outcome &out);
    void commitBatch();
    void loseBatch(const QString &source, const QString &description) noexcept;

    db::Connection &connection;
    QString databasePath;
    PurgeObserver silent;
    PurgeObserver *observer;
    db::FaultInjector *faults = nullptr;
    int batchEntries = 256;
    std::optional<db::Transaction> batch;
    std::vector<PurgeEntry> batchDone;
    Outcome batchOutcome;
    PurgeResult result;
};

void Purger::Private::purgeLink(const QString &firstParent, const QString &firstItem, Outcome &out)
{
    // A collection's branch may be deep: an explicit stack instead of recursion, children taken
    // in table order, each branch to its end before the next.
    std::vector<std::pair<QString, QString>> work{{checkedId(firstParent), checkedId(firstItem)}};
    while (!work.empty()) {
        const auto [parentId, itemId] = std::move(work.back());
        work.pop_back();

        qint64 linknum = 0;
        QString type;
        QString ext;
        {
            db::Recordset row;
            statement();
            row.open(QStringLiteral("select * from file where ID=") + itemId, connection,
                     db::CursorType::ForwardOnly, db::LockType::ReadOnly);
            if (row.isEOF())
                continue; // no such item: the link is left alone
            linknum = row.value(QStringLiteral("linknum")).toLongLong();
            type = row.value(QStringLiteral("type")).toString().trimmed();
            ext = row.value(QStringLiteral("ext")).toString();
        }
        statement();
        connection.execute(QStringLiteral("delete * from FileRelation where ParentID=") + parentId +
                           QStringLiteral(" and ChildID =") + itemId);
        --linknum;
        if (linknum > 0) {
            statement();
            connection.execute(QStringLiteral("UPDATE file SET linknum = ") +
                               QString::number(linknum) + QStringLiteral(" WHERE ID=") + itemId);
            continue;
        }
        statement();
        connection.execute(QStringLiteral("delete * from file where ID=") + itemId);
        ++out.itemsRemoved;
        if (type == u"FIL") {
            fulltext::forgetItem(connection, itemId.toLongLong()); // its text goes with it
            out.copies << myDB::StoredCopyPath(databasePath, itemId, ext);
        } else if (type == u"GRO" || type == u"SER") {
            out.nodes << itemId;
        }
        if (type != u"GRO")
            continue;
        QStringList children;
        {
            db::Recordset links;
            statement();
            links.open(QStringLiteral("select * from FileRelation where ParentID=") + itemId,
                       connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly);
            for (; !links.isEOF(); links.moveNext())
                children << idText(links.value(QStringLiteral("ChildID")));
        }
        for (qsizetype i = children.size(); i-- > 0;)
            work.emplace_back(itemId, children[i]);
    }
}

void Purger::Private::commitBatch()
{
    if (!batch)
        return;
    try {
        db::statementFault(faults, db::FaultPoint::Commit);
        batch->commit();
    } catch (const db::DbError &e) {
        loseBatch(e.source(), e.description());
        return;
    }
    batch.reset();
    result.entriesPurged += qint64(batchDone.size());
    result.itemsRemoved += batchOutcome.itemsRemoved;
    result.removedNodes += batchOutcome.nodes;
    batchDone.clear();
    // Only now that no row names them do the copies go.
    const QStringList copies = std::exchange(batchOutcome, {}).copies;
    for (const QString &path : copies) {
        int error = db::fileFault(faults, db::FaultPoint::Remove);
        if (error == 0 && ::unlink(QFile::encodeName(path).constData()) != 0)
            error = errno;
        if (error != 0) {
            qCWarning(lcPurge) << "cannot delete" << path << qt_error_string(error);
            observer->removalFailed(path, error);
        }
    }
}

void Purger::Private::loseBatch(const QString &source, const QString &description) noexcept
{
    if (batch)
        batch->rollback();
    batch.reset();
    for (const PurgeEntry &entry : batchDone) {
        ++result.failures;
        observer->databaseFailed(entry, source, description);
    }
    batchDone.clear();
    batchOutcome = {};
}

Purger::Purger(db::Connection &connection, const QString &databasePath, PurgeObserver *observer)
    : d(std::make_unique<Private>(connection, databasePath, observer))
{
}

Purger::~Purger() = default;

void Purger::setBatchEntries(int entries)
{
    d->batchEntries = qMax(1, entries);
}

void Purger::setFaultInjector(db::FaultInjector *faults)
{
    d->faults = faults;
}

PurgeResult Purger::purge(const std::vector<PurgeEntry> &entries)
{
    d->result = {};
    const qint64 total = qint64(entries.size());
    qint64 done = 0;
    for (const PurgeEntry &entry : entries) {
        if (!d->observer->proceed()) {
            d->result.cancelled = true;
            break;
        }
        Private::Outcome outcome;
        try {
            if (!d->batch)
                d->batch.emplace(d->connection);
            db::Transaction item(d->connection); // the entry is atomic
            d->purgeLink(entry.parentId, entry.itemId, outcome);
            item.commit();
            d->batchDone.push_back(entry);
            d->batchOutcome.copies += outcome.copies;
            d->batchOutcome.nodes += outcome.nodes;
            d->batchOutcome.itemsRemoved += outcome.itemsRemoved;
        } catch (const db::DbError &e) {
            if (d->batch && !d->connection.inTransaction()) {
                // SQLite undid the whole transaction itself: the batch's entries are gone too.
                d->loseBatch(e.source(), e.description());
            }
            ++d->result.failures;
            d->observer->databaseFailed(entry, e.source(), e.description());
        }
        ++done;
        d->observer->progress(done, total);
        if (qint64(d->batchDone.size()) >= d->batchEntries)
            d->commitBatch();
    }
    d->commitBatch();
    return d->result;
}

} // namespace zelvik::collections
