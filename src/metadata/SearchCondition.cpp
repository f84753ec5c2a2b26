/*
 * Builds the search dialog's condition text by adding one piece at a time to a single string. Each
 * helper turns one choice into a piece, or into an empty string when the choice restricts nothing,
 * and searchCondition() skips the empty ones. Reading status and quality share one number in the
 * status column: the units digit is the reading status and the tens digit the quality. Choices are
 * compared in upper case, so their letter case does not matter.
 */
#include "metadata/SearchCondition.h"

#include "store/engine/JetSql.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace zelvik::metadata {

void appendCondition(QString &text, const QString &condition)
{
    if (!text.isEmpty())
        text += QStringLiteral(" AND ");
    text += condition;
}

std::optional<qint64> wholeNumber(const QString &text, bool &ok)
{
    // Set at once so that a blank box counts as valid; the caller tells "no number" from "not a
    // number" by this flag alone.
    ok = true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (form.match(trimmed).hasMatch()) {
        bool fits = false;
        const qint64 value = trimmed.toLongLong(&fits);
        // Digits can match the pattern and still be too large: 9223372036854775808 is one above
        // the 64-bit maximum, so it falls through to the refusal.
        if (fits)
            return value;
    }
    ok = false;
    return std::nullopt;
}

QString fragmentCondition(const QString &column, const QString &fragment)
{
    // Only a typed "%" or "_" calls for the ESCAPE form. "50%" becomes "50\%" in the loop below,
    // and the pattern is then "%50\%%": the outer signs match any text, the escaped one a real
    // percent sign.
    const bool wildcards = fragment.contains(u'%') || fragment.contains(u'_');
    if (!wildcards)
        return column + QStringLiteral(" like ") + db::jetTextLiteral(u'%' + fragment + u'%') +
               u' ';
    // The backslash is escaped too, so that one typed before a wildcard stays itself.
    QString escaped;
    escaped.reserve(fragment.size() + 8);
    for (const QChar c : fragment) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return column + QStringLiteral(" like ") + db::jetTextLiteral(u'%' + escaped + u'%') +
           QStringLiteral(" ESCAPE '\\' ");
}

namespace {

QString typeCondition(const QString &type)
{
    const QString t = type.toUpper();
    if (t == u"FILES")
        return QStringLiteral(" type = 'FIL' ");
    if (t == u"NOTES")
        return QStringLiteral(" type = 'NOT' ");
    if (t == u"COLLECTIONS")
        return QStringLiteral(" type = 'GRO' ");
    if (t == u"QUERIES")
        return QStringLiteral(" type = 'SER' ");
    return {};
}

// "Not yet" (reading status 0) and "Not good" (quality 0) add no condition: they search like
// "All", as the choices have always done.
QString readingStatusCondition(const QString &status)
{
    // Looks at the units digit only, so the quality does not matter: 3, 13 and 23 all count as
    // "Peruse".
    const QString s = status.toUpper();
    if (s == u"WAITING")
        return QStringLiteral(" status mod 10 = 1 ");
    if (s == u"OVERVIEW")
        return QStringLiteral(" status mod 10 = 2 ");
    if (s == u"PERUSE")
        return QStringLiteral(" status mod 10 = 3 ");
    return {};
}

QString qualityCondition(const QString &quality)
{
    // Each range covers one tens digit with every reading status: 23 is "Good" and, by its units
    // digit, "Peruse".
    const QString q = quality.toUpper();
    if (q == u"NORMAL")
        return QStringLiteral(" status >=10 and status < 20 ");
    if (q == u"GOOD")
        return QStringLiteral(" status >=20 and status < 30 ");
    if (q == u"IMPORTANT")
        return QStringLiteral(" status >=30 and status < 40 ");
    return {};
}

QString dateCondition(const SearchCriteria &criteria)
{
    // With no known date field chosen the function returns before it reads the two dates, so they
    // need not be valid then.
    const QString d = criteria.dateField.toUpper();
    QString column;
    if (d == u"CREATE DATE")
        column = QStringLiteral("CreateDate");
    else if (d == u"IMPORT DATE")
        column = QStringLiteral("ImportDate");
    else if (d == u"MODIFY DATE")
        column = QStringLiteral("FileModifyDate");
    else
        return {};
    // A literal of a date alone is its midnight: the last second of `to` keeps that day inside.
    const QString from = db::jetDateLiteral(criteria.from);
    const QString to = db::jetDateLiteral(QDateTime(criteria.to, QTime(23, 59, 59)));
    return u' ' + column + QStringLiteral(" >= ") + from + QStringLiteral(" and ") + column +
           QStringLiteral(" <=") + to + u' ';
}

} // namespace

QString searchCondition(const QString &place, const SearchCriteria &criteria)
{
    QString c = place;
    // Skipping empty pieces keeps a stray " AND " out of the text. With no place, type "Notes" and
    // ID 12, the result is " type = 'NOT'  AND ID = 12".
    const auto append = [&c](const QString &condition) {
        if (!condition.isEmpty())
            appendCondition(c, condition);
    };
    append(typeCondition(criteria.type));
    // Box and column are paired by index alone, so the order of FragmentColumns must stay that of
    // the fragments.
    for (std::size_t i = 0; i < criteria.fragments.size(); ++i) {
        if (!criteria.fragments[i].isEmpty())
            append(fragmentCondition(QLatin1String(FragmentColumns[i]), criteria.fragments[i]));
    }
    // Trimming only decides whether there is anything to search for; the literal holds the text as
    // typed, outer blanks included.
    if (!criteria.content.trimmed().isEmpty())
        append(QStringLiteral(" Content(") + db::jetTextLiteral(criteria.content) +
               QStringLiteral(") "));
    append(readingStatusCondition(criteria.readingStatus));
    append(qualityCondition(criteria.quality));
    // Tests whether a number was given, not its value, so 0 still adds a condition.
    if (criteria.linkNumber)
        append(QStringLiteral(" linknum ") + criteria.linkOperator +
               QString::number(*criteria.linkNumber) + u' ');
    append(dateCondition(criteria));
    if (criteria.id)
        append(QStringLiteral("ID = ") + QString::number(*criteria.id));
    return c;
}

} // namespace zelvik::metadata
