/*
 * Computes status numbers for the option buttons and writes one set of texts to many items. The
 * several-item write has three stages: build one statement per filled-in field, check every
 * target, then write in batches. Each batch is a transaction with a nested one per item, so a
 * failed statement undoes its own item while the items before it are still committed. The
 * statement error reaches the caller only after that commit has been tried.
 */
#include "metadata/SummaryWriter.h"

#include "shell/services/Val.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/JetSql.h"
#include "store/engine/Transaction.h"

#include <QLoggingCategory>
#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcSummaryWriter, "zelvik.metadata.summary")

namespace zelvik::metadata {

namespace {

// The position in this table is the field index used by the texts, the window's boxes and the
// constants NameField, StatusField and PathField, so reordering it means changing them too.
const SummaryField Fields[SummaryFieldCount] = {
    {"Name", "name"},         {"Author", "author"},       {"Subject", "subject"},
    {"Keywords", "keywords"}, {"Publisher", "publisher"}, {"Status", "status"},
    {"Comments", "comments"}, {"Path", "path"},           {"Abstract", "Abstract"},
    {"Note", "Note"},
};

// Accepts 1 to 18 ASCII digits, without sign or blanks. Eighteen nines still fit in a qint64, so a
// later toLongLong cannot overflow.
bool isDecimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

db::DbError summaryError(const QString &description)
{
    return db::DbError(QStringLiteral("Summary"), description);
}

} // namespace

const SummaryField &summaryField(int index)
{
    Q_ASSERT(index >= 0 && index < SummaryFieldCount);
    return Fields[index];
}

// With box text "127" and digit 2, 127 / 10 is 12.7, cut to 12, which gives 122.
qint64 statusWithReading(const QString &boxText, int digit)
{
    const double v = Val(boxText);
    return qint64(std::trunc(v / 10)) * 10 + digit;
}

// With box text "127" and digit 3, the reading digit is 7 and 127 / 100 is cut to 1, which gives
// 100 + 30 + 7 = 137.
qint64 statusWithQuality(const QString &boxText, int digit)
{
    const double v = Val(boxText);
    const qint64 reading = qint64(std::llround(v)) % 10;
    return qint64(std::trunc(v / 100)) * 100 + digit * 10 + reading;
}

qint64 writeSeveral(LibraryRegister &libraries, const QList<SummaryTarget> &targets,
                    const SummaryTexts &texts, db::FaultInjector *faults, int batchSize)
{
    // The statements, all but the ID: the same text for every item, so each is prepared once.
    QList<QString> prefixes;
    for (int i = 0; i < SummaryFieldCount; ++i) {
        const QString &text = texts[size_t(i)];
        if (text.isEmpty())
            continue;
        if (i == StatusField) {
            // The status goes into the SQL unquoted, so anything but plain digits is refused here.
            if (!isDecimal(text))
                throw summaryError(QStringLiteral("The status '") + text +
                                   QStringLiteral("' is not a number."));
            prefixes << QStringLiteral("UPDATE FILE SET Status =") + text +
                            QStringLiteral(" WHERE ID=");
        } else {
            prefixes << QStringLiteral("UPDATE file SET ") + QString::fromLatin1(Fields[i].column) +
                            QStringLiteral(" = ") + db::jetTextLiteral(text) +
                            QStringLiteral(" WHERE ID=");
        }
    }
    // This returns before the targets are checked, so with no text to write a closed library
    // raises no error.
    if (prefixes.isEmpty() || targets.isEmpty())
        return 0;

    // Every target is checked before the first write.
    for (const SummaryTarget &target : targets) {
        if (!isDecimal(target.itemId))
            throw summaryError(QStringLiteral("'") + target.itemId +
                               QStringLiteral("' is not an item ID."));
        if (!libraries.isOpen(target.libIdx) ||
            !LibraryRegister::sameFile(libraries.Path(target.libIdx), target.libraryPath))
            throw summaryError(QStringLiteral("The library '") + target.libraryPath +
                               QStringLiteral("' has been closed; nothing was written."));
    }
    // With a size below 1 the inner loop would never run, and the outer loop would never advance.
    if (batchSize < 1)
        batchSize = 1;

    qint64 written = 0;
    qsizetype at = 0;
    while (at < targets.size()) {
        // A batch: consecutive targets of one library.
        const qint16 libIdx = targets.at(at).libIdx;
        db::Connection &connection = libraries.Connection(libIdx);
        db::Transaction batch(connection);
        qint64 inBatch = 0;
        std::optional<db::DbError> failure;
        // Targets are not regrouped: libraries 1, 1, 2, 1 make three batches. At the default size,
        // 600 items of one library make batches of 256, 256 and 88.
        while (at < targets.size() && targets.at(at).libIdx == libIdx && inBatch < batchSize) {
            const qint64 id = targets.at(at).itemId.toLongLong();
            try {
                db::Transaction item(connection);
                for (const QString &prefix : prefixes) {
                    db::statementFault(faults, db::FaultPoint::Statement);
                    connection.executeWithId(prefix, id);
                }
                item.commit();
            } catch (const db::DbError &error) {
                // By now `item` has been destroyed uncommitted, which undoes this item's updates
                // only. The error is kept until the batch has been dealt with.
                failure = error;
                break;
            }
            ++inBatch;
            ++at;
        }
        // What was written before a failure stays written; the failure is what is reported.
        if (failure) {
            // A commit error is only logged here, so that it cannot take the place of the
            // statement error thrown below.
            try {
                db::statementFault(faults, db::FaultPoint::Commit);
                batch.commit();
            } catch (const db::DbError &error) {
                qCWarning(lcSummaryWriter) << "summary batch not committed:" << error.message();
            }
            throw *failure;
        }
        // An error from here goes straight to the caller, and batches committed earlier stay
        // written.
        db::statementFault(faults, db::FaultPoint::Commit);
        batch.commit();
        written += inBatch;
    }
    return written;
}

} // namespace zelvik::metadata
