#include "browse/ItemQuery.h"

#include "shell/services/Val.h"
#include "store/engine/Connection.h"
#include "store/engine/JetSql.h"

#include <cmath>

namespace zelvik {

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

NodeCondition nodeCondition(const QString &tag, const QString &itemId, const QDate &today)
{
    const QString kind = tag.left(3);
    if (kind == u"REC")
        return {true, QStringLiteral(" WHERE delFlag = true ")};
    if (kind == u"GRO")
        return {true, QStringLiteral(" WHERE ") + QStringLiteral("delFlag = false and ParentID =") +
                          itemId};
    if (kind != u"SER")
        return {true, QString()};

    const QString criteria = tag.section(u';', 1, 1);
    if (criteria.left(5).toUpper() == u"WHERE")
        return {true, trimBlanks(criteria)};
    if (criteria.contains(u"day before", Qt::CaseInsensitive)) {
        // Today (midnight) minus N days, written as a date: a fraction of a day reaches into the
        // day before, so the date is today minus N rounded up (3.9 days before the 10th: the 6th).
        const double days = std::ceil(Val(criteria));
        // QDate counts days in 64 bits; a number of days beyond any calendar gives an invalid
        // date, whose empty literal the database then rejects as bad criteria.
        const QDate since = std::abs(days) < 1e9 ? today.addDays(qint64(-days)) : QDate();
        const QString literal = since.isValid() ? db::jetDateLiteral(since) : QStringLiteral("##");
        return {true, QStringLiteral("WHERE ImportDate > ") + literal};
    }
    return {false, QString()};
}

void requireOneCriteriaExpression(db::Connection &connection, const QString &condition)
{
    const QString trimmed = condition.trimmed();
    if (trimmed.left(5).toUpper() != u"WHERE")
        return;
    const QString expression = trimmed.mid(5);
    // "WHEREext = 1" is one word, no WHERE: SQLite rejects that text as it stands.
    const char16_t next = expression.isEmpty() ? u' ' : expression.at(0).unicode();
    if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') ||
        (next >= u'0' && next <= u'9') || next == u'_' || next == u'$' || next >= 0x80)
        return;
    db::requireOneExpression(expression);
    connection.returnsRows(QLatin1String(ItemQueryBase) + QStringLiteral("WHERE (") + expression +
                           QStringLiteral("\n)"));
}

QString badCriteriaMessage(const QString &condition)
{
    return QStringLiteral("Warning! bad query criteria:") + u'\n' + QLatin1String(ItemQueryBase) +
           condition + u'\n' + QStringLiteral("Please input criteria like:") + u'\n' +
           QStringLiteral("WHERE name[type][ext][keywords].. ") + u'\n' +
           QStringLiteral("X day before");
}

} // namespace zelvik
