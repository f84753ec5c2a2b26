/*
 * Turns one SQLite value into text by a Jet pattern. formatJetValue first reads the value as a
 * date or a number, then lets the pattern decide which of the two is used; a value that fits
 * neither comes back as its text, upper or lower case on request. Named dates and named formats
 * such as Currency are rewritten as built patterns, which formatDate and formatNumberSection work
 * through character by character. Both use readLiteral, so quoted and escaped text behaves alike
 * in dates and numbers. No state is kept between calls.
 */
#include "store/engine/JetFunctionSupport.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace zelvik::db::jet {

namespace {

const char *const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Indexed by Qt's dayOfWeek() % 7: Qt numbers Monday 1 to Sunday 7, so Sunday wraps to 0 and must
// stay first.
const char *const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Pads with a zero to a width of two, so 7 gives 07; a longer number keeps its digits.
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
}

// Reads a literal ("text" or \c) at f[i]; returns false when f[i] starts none.
bool readLiteral(QStringView f, qsizetype &i, QString &out)
{
    if (f[i] == u'\\') {
        if (i + 1 < f.size())
            out += f[i + 1];
        // A backslash at the very end adds nothing but still moves i past the end, so callers must
        // test i against the size before they read again.
        i += 2;
        return true;
    }
    if (f[i] == u'"') {
        const qsizetype close = f.indexOf(u'"', i + 1);
        // A quote without a partner runs to the end of the pattern.
        const qsizetype end = close < 0 ? f.size() : close;
        out += f.mid(i + 1, end - i - 1);
        i = end + 1;
        return true;
    }
    return false;
}

QString formatDate(const DateParts &p, QStringView f);

// Expects the name trimmed and in lower case; an unknown name gives an empty string. formatDate
// calls back here for ddddd, dddddd and t, and the patterns used below contain none of these,
// which is what ends the recursion.
QString namedDate(const DateParts &p, const QString &name)
{
    if (name == u"general date") {
        // Midnight is tested before day zero, so 1899-12-30 00:00 shows as 12/30/1899, while
        // 1899-12-30 14:05 counts as a bare time and shows as 2:05:00 PM.
        const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
        const bool dayZero = p.year == 1899 && p.month == 12 && p.day == 30;
        if (midnight)
            return formatDate(p, u"m/d/yyyy");
        if (dayZero)
            return formatDate(p, u"h:nn:ss AM/PM");
        return formatDate(p, u"m/d/yyyy h:nn:ss AM/PM");
    }
    if (name == u"long date")
        return formatDate(p, u"dddd, mmmm d, yyyy");
    if (name == u"medium date")
        return formatDate(p, u"d-mmm-yy");
    if (name == u"short date")
        return formatDate(p, u"m/d/yyyy");
    if (name == u"long time")
        return formatDate(p, u"h:nn:ss AM/PM");
    if (name == u"medium time")
        return formatDate(p, u"hh:nn AM/PM");
    if (name == u"short time")
        return formatDate(p, u"hh:nn");
    return QString();
}

QString formatDate(const DateParts &p, QStringView f)
{
    const QDate day(p.year, p.month, p.day);
    // The marker may stand after the hour it affects, so it has to be known before the first h is
    // written: 15:04 under h:nn AM/PM gives 3:04 PM.
    const bool twelveHours = f.contains(QLatin1StringView("am/pm"), Qt::CaseInsensitive) ||
                             f.contains(QLatin1StringView("a/p"), Qt::CaseInsensitive);
    QString out;
    // Decides whether m or mm means minutes. In "h:mm m/d" the h sets it and the colon keeps it,
    // so mm is minutes; mm then clears it, so the next m is the month. Literals and AM/PM markers
    // leave it unchanged.
    bool afterHour = false;
    qsizetype i = 0;
    while (i < f.size()) {
        if (readLiteral(f, i, out))
            continue;
        // Tested before the letters below, or the m in am/pm would be read as a month. The case of
        // the first letter sets the case of the output.
        if (f.mid(i, 5).compare(QLatin1StringView("am/pm"), Qt::CaseInsensitive) == 0) {
            const bool upper = f[i].isUpper();
            out += p.hour < 12 ? (upper ? u"AM" : u"am") : (upper ? u"PM" : u"pm");
            i += 5;
            continue;
        }
        if (f.mid(i, 3).compare(QLatin1StringView("a/p"), Qt::CaseInsensitive) == 0) {
            const bool upper = f[i].isUpper();
            out += p.hour < 12 ? (upper ? u'A' : u'a') : (upper ? u'P' : u'p');
            i += 3;
            continue;
        }
        const QChar c = f[i].toLower();
        qsizetype run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c)
            ++run;
        // Hours 0 and 12 both show as 12 on the 12-hour clock; 13 shows as 1.
        const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        const int hour = twelveHours ? hour12 : p.hour;
        bool hourNow = false;
        switch (c.unicode()) {
        case u'd':
            if (run == 1)
                out += QString::number(p.day);
            else if (run == 2)
                out += twoDigits(p.day);
            else if (run == 3)
                out += QLatin1StringView(kDayNames[day.dayOfWeek() % 7]).left(3);
            else if (run == 4)
                out += QLatin1StringView(kDayNames[day.dayOfWeek() % 7]);
            else if (run == 5)
                out += namedDate(p, QStringLiteral("short date"));
            else
                out += namedDate(p, QStringLiteral("long date"));
            break;
        case u'm':
            if (afterHour && run <= 2)
                out += run == 1 ? QString::number(p.minute) : twoDigits(p.minute);
            else if (run == 1)
                out += QString::number(p.month);
            else if (run == 2)
                out += twoDigits(p.month);
            else if (run == 3)
                out += QLatin1StringView(kMonthNames[p.month - 1]).left(3);
            else
                out += QLatin1StringView(kMonthNames[p.month - 1]);
            break;
        // yyy is yy followed by the day of the year: 2 February 2005 gives 0533.
        case u'y':
            if (run == 1)
                out += QString::number(day.dayOfYear());
            else if (run < 4)
                out += twoDigits(p.year % 100) + (run == 3 ? QString::number(day.dayOfYear()) : "");
            else
                out += QStringLiteral("%1").arg(p.year, 4, 10, QChar(u'0'));
            break;
        case u'h':
            out += run == 1 ? QString::number(hour) : twoDigits(hour);
            hourNow = true;
            break;
        case u'n':
            out += run == 1 ? QString::number(p.minute) : twoDigits(p.minute);
            break;
        case u's':
            out += run == 1 ? QString::number(p.second) : twoDigits(p.second);
            break;
        case u'q':
            out += QString::number((p.month - 1) / 3 + 1);
            break;
        // w is the weekday number with Sunday as 1. ww counts weeks that begin on Sunday, with 1
        // January in week 1: 2024 begins on a Monday, so Saturday 6 January gives (6 + 1 - 1) / 7
        // + 1 = 1 and Sunday 7 January gives (7 + 1 - 1) / 7 + 1 = 2.
        case u'w':
            if (run == 1)
                out += QString::number(day.dayOfWeek() % 7 + 1);
            else
                out += QString::number(
                    (day.dayOfYear() + QDate(p.year, 1, 1).dayOfWeek() % 7 - 1) / 7 + 1);
            break;
        case u't':
            // The nested call brings its own AM/PM marker, so this part uses the 12-hour clock
            // even when the outer pattern does not.
            out += namedDate(p, QStringLiteral("long time"));
            break;
        default:
            out += f.mid(i, run);
            // ":" and blanks keep "h:mm" a time of hours and minutes.
            if (c == u':' || c == u' ')
                hourNow = afterHour;
            break;
        }
        afterHour = hourNow;
        i += run;
    }
    return out;
}

// Expects bare digits without sign or point, since it counts from the right end: 1234567 gets a
// comma where 6 and where 3 digits remain, giving 1,234,567.
QString groupThousands(const QString &digits)
{
    QString out;
    for (qsizetype k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            out += u',';
        out += digits[k];
    }
    return out;
}

// One section of a number pattern: literals around one run of 0 # . , placeholders.
QString formatNumberSection(double d, QStringView f, bool withSign)
{
    // The scan skips literals by the same rules as readLiteral, so a 0 inside quotes is no
    // placeholder. first stays -1 when there is none, and then only the section's own text is
    // written.
    qsizetype first = -1;
    qsizetype last = -1;
    int intZeros = 0;
    int decimals = 0;
    int decimalZeros = 0;
    bool point = false;
    bool thousands = false;
    bool percent = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"') {
            const qsizetype close = f.indexOf(u'"', i + 1);
            i = close < 0 ? f.size() : close;
            continue;
        }
        if (c == u'%')
            percent = true;
        if (c != u'0' && c != u'#' && c != u'.' && c != u',')
            continue;
        if (first < 0)
            first = i;
        last = i;
        if (c == u'.' && !point)
            point = true;
        else if (c == u',' && !point)
            thousands = true;
        else if (c == u'0' || c == u'#') {
            if (point) {
                // decimals counts both 0 and # after the point, decimalZeros marks the place of
                // the last 0: for 0.0# they are 2 and 1, so one decimal is the least shown and two
                // the most.
                ++decimals;
                if (c == u'0')
                    decimalZeros = decimals;
            } else if (c == u'0') {
                ++intZeros;
            }
        }
    }
    // Scaled before rounding, so 0.256 under 0% becomes 25.6 and shows as 26%. The % itself is
    // copied with the text after the number.
    if (percent)
        d *= 100;
    // The sign is set aside here and put back at the end, so padding and grouping see digits only.
    const bool negative = d < 0;
    QString text = QString::number(std::fabs(d), 'f', std::min(decimals, 15));
    QString whole = text.section(u'.', 0, 0);
    QString fraction = text.section(u'.', 1);
    // Drops the zeros that only a # asked for: under 0.0#, 1.50 becomes 1.5 and 2.00 becomes 2.0.
    while (fraction.size() > decimalZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Without a 0 before the point a lone zero disappears: 0.5 under #.## gives .5.
    if (whole == u"0" && intZeros == 0)
        whole.clear();
    while (whole.size() < intZeros)
        whole.prepend(u'0');
    if (thousands)
        whole = groupThousands(whole);
    QString number = whole;
    if (point)
        number += u'.' + fraction;
    bool shown = false; // no "-" before a number that shows as zero
    for (QChar c : number)
        shown = shown || (c >= u'1' && c <= u'9');
    if (withSign && negative && shown)
        number.prepend(u'-');
    QString out;
    qsizetype i = 0;
    const qsizetype end = first < 0 ? f.size() : first;
    while (i < end) {
        if (!readLiteral(f, i, out))
            out += f[i++];
    }
    if (first >= 0) {
        out += number;
        i = last + 1;
        while (i < f.size()) {
            if (!readLiteral(f, i, out))
                out += f[i++];
        }
    }
    return out;
}

// Splits at semicolons outside quotes. Quotes and backslashes stay in the parts, because
// formatNumberSection still has to read them. Even an empty pattern gives one part, so parts[0]
// can be read without a check.
QStringList sections(const QString &pattern)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"')
            quoted = !quoted;
        if (c == u'\\' && i + 1 < pattern.size()) {
            current += c;
            current += pattern[++i];
            continue;
        }
        if (c == u';' && !quoted) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

QString formatNumber(double d, const QString &pattern)
{
    const QString name = pattern.trimmed().toLower();
    // Up to 15 significant digits; upper case turns an exponent such as 1e+20 into 1E+20.
    if (name == u"general number")
        return QString::number(d, 'g', 15).toUpper();
    if (name == u"currency")
        return formatNumber(d, QStringLiteral("$#,##0.00;($#,##0.00)"));
    if (name == u"fixed")
        return formatNumber(d, QStringLiteral("0.00"));
    if (name == u"standard")
        return formatNumber(d, QStringLiteral("#,##0.00"));
    if (name == u"percent")
        return formatNumber(d, QStringLiteral("0.00%"));
    if (name == u"scientific")
        return QString::number(d, 'E', 2);
    if (name == u"yes/no")
        return d != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (name == u"true/false")
        return d != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (name == u"on/off")
        return d != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    const QStringList parts = sections(pattern);
    // The negative section gets the absolute value and no minus, since its own text marks the
    // sign: -1234.5 as currency gives ($1,234.50). A missing or empty section falls back to the
    // first, which writes the minus itself.
    if (d < 0 && parts.size() > 1 && !parts[1].isEmpty())
        return formatNumberSection(-d, parts[1], false);
    if (d == 0 && parts.size() > 2 && !parts[2].isEmpty())
        return formatNumberSection(d, parts[2], false);
    return formatNumberSection(d, parts[0], true);
}

// Must list the same names as namedDate: a name known only here would give empty text, one known
// only there would be read as date letters.
bool isNamedDate(const QString &name)
{
    return name == u"general date" || name == u"long date" || name == u"medium date" ||
           name == u"short date" || name == u"long time" || name == u"medium time" ||
           name == u"short time";
}

// A pattern for numbers: a named number format or one with digit placeholders.
bool isNumberPattern(const QString &pattern)
{
    const QString name = pattern.trimmed().toLower();
    if (name == u"general number" || name == u"currency" || name == u"fixed" ||
        name == u"standard" || name == u"percent" || name == u"scientific" || name == u"yes/no" ||
        name == u"true/false" || name == u"on/off")
        return true;
    return pattern.contains(u'0') || pattern.contains(u'#');
}

} // namespace

QString formatJetValue(sqlite3_value *value, const QString &pattern)
{
    std::optional<DateParts> date;
    std::optional<double> number;
    // The type is read before the text, because sqlite3_value_text may convert the value and its
    // type cannot be relied on afterwards.
    const int type = sqlite3_value_type(value);
    const QString text = type == SQLITE_BLOB ? QString() : qstringArg(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        number = sqlite3_value_double(value);
    } else if (type == SQLITE_TEXT) {
        if (text.size() <= 32)
            date = parseStoredDateParts(text);
        bool ok = false;
        const double d = QLocale::c().toDouble(text.trimmed(), &ok);
        // A text that reads as a stored date is not taken as a number as well, and isfinite keeps
        // out texts such as inf and nan.
        if (!date && ok && std::isfinite(d))
            number = d;
    }
    const QString name = pattern.trimmed().toLower();
    if (pattern.isEmpty()) {
        if (date)
            return namedDate(*date, QStringLiteral("general date"));
        return text;
    }
    // Number patterns come first, so a number is read as a date only when the pattern has no digit
    // placeholder and names no number format: 1.5 gives 1.50 under 0.00, but 12:00 under hh:nn,
    // half a day past midnight.
    if (number && isNumberPattern(pattern))
        return formatNumber(*number, pattern);
    if (!date && number)
        date = dateArg(value); // a date number under a date pattern
    if (date && isNamedDate(name))
        return namedDate(*date, name);
    if (date && !isNumberPattern(pattern))
        return formatDate(*date, pattern);
    if (pattern.startsWith(u'>'))
        return text.toUpper();
    if (pattern.startsWith(u'<'))
        return text.toLower();
    return text;
}

} // namespace zelvik::db::jet
