/*
 * Converts between date text, calendar fields, QDateTime and second counts. The parsers move a
 * shared index along a string view and fill a DateParts, whose ranges are checked before it is
 * handed back; failing input gives an empty optional, not a half-filled date. The wrappers at the
 * end chain a parser with toDateTime, or fromDateTime with a formatter. toDateTime keeps a
 * per-thread table of offsets from UTC, and fromDateTime goes through the same table to recognise
 * values that were made this way.
 */
#include "store/engine/JetDate.h"
#include "store/engine/JetSql.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <limits>

namespace zelvik::db {

namespace jet {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// Reads an unsigned decimal number of at most `maxDigits` digits at `i`; -1 when none.
int readNumber(QStringView s, qsizetype &i, int maxDigits, int *digits = nullptr)
{
    // Callers ask for two or four digits, so the value cannot overflow. A digit past the limit
    // stays unread at i and fails the caller's separator test: in 2024-123-1 the month reads as 12
    // and the 3 is not a dash.
    int value = 0;
    int count = 0;
    while (i < s.size() && count < maxDigits && s[i].unicode() >= u'0' && s[i].unicode() <= u'9') {
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
        ++count;
    }
    if (digits)
        *digits = count;
    // The digit count decides, not the value, so "0" gives 0 and a missing number gives -1.
    return count ? value : -1;
}

void skipBlanks(QStringView s, qsizetype &i)
{
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
}

// h:mm[:ss] [AM|PM] from `i` to the end of `s`.
bool parseTime(QStringView s, qsizetype i, DateParts &p)
{
    // Fields go to p after the text has been read, but the range test comes last, so p may hold an
    // hour such as 25 when the result is false. Callers drop p in that case.
    int h = readNumber(s, i, 2);
    if (h < 0 || i >= s.size() || s[i] != u':')
        return false;
    ++i;
    int m = readNumber(s, i, 2);
    if (m < 0)
        return false;
    int sec = 0;
    if (i < s.size() && s[i] == u':') {
        ++i;
        sec = readNumber(s, i, 2);
        if (sec < 0)
            return false;
    }
    skipBlanks(s, i);
    if (i < s.size()) {
        const QStringView rest = s.mid(i);
        const bool am = rest.compare(u"AM", Qt::CaseInsensitive) == 0 ||
                        rest.compare(u"A", Qt::CaseInsensitive) == 0;
        const bool pm = rest.compare(u"PM", Qt::CaseInsensitive) == 0 ||
                        rest.compare(u"P", Qt::CaseInsensitive) == 0;
        // The marker must be the whole remainder, so "10:30 PMx" fails. Trailing blanks would fail
        // as well, which is why callers pass trimmed text.
        if (!am && !pm)
            return false;
        if (h < 1 || h > 12)
            return false;
        // 12:15 AM becomes 0:15, 12:15 PM stays 12:15 and 3:15 PM becomes 15:15.
        if (am && h == 12)
            h = 0;
        else if (pm && h != 12)
            h += 12;
    }
    p.hour = h;
    p.minute = m;
    p.second = sec;
    return QTime::isValid(h, m, sec);
}

} // namespace

bool DateParts::isValid() const
{
    // Default-constructed fields fail here, since month 0 and day 0 are no date; Qt has no year 0
    // either.
    return QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second);
}

QString DateParts::storedText() const
{
    // Fourteen digits and five separators make 19 characters. The string starts uninitialized, so
    // the calls below must write all of them, in order.
    QString out(19, Qt::Uninitialized);
    QChar *d = out.data();
    // Fills the width from its right end and pads with zeros: 7 in width 2 gives "07". Higher
    // digits that do not fit are dropped, so a year must lie within 0 to 9999 to be written whole.
    auto put = [&d](int value, int width) {
        for (int k = width - 1; k >= 0; --k) {
            d[k] = QChar(u'0' + value % 10);
            value /= 10;
        }
        d += width;
    };
    put(year, 4);
    *d++ = u'-';
    put(month, 2);
    *d++ = u'-';
    put(day, 2);
    *d++ = u' ';
    put(hour, 2);
    *d++ = u':';
    put(minute, 2);
    *d++ = u':';
    put(second, 2);
    return out;
}

QDateTime DateParts::toDateTime() const
{
    // A local-time QDateTime asks the C library for the zone on every construction, which
    // costs microseconds when TZ is not set (a stat of /etc/localtime each time): too slow for a
    // list of 100,000 rows with three dates each. The offset from UTC changes only on the days
    // the clocks change, so it is looked up once per day; those days take the exact path.
    constexpr int kChangeDay = std::numeric_limits<int>::min();
    // One table per thread needs no lock. The key is the Julian day, and the value an offset in
    // seconds or kChangeDay.
    thread_local QHash<qint64, int> offsets;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    const qint64 julian = date.toJulianDay();
    auto it = offsets.constFind(julian);
    if (it == offsets.constEnd()) {
        // Bounds the table's memory. Clearing comes before the insert below, which renews the
        // iterator, so no stale iterator is read.
        if (offsets.size() > 8192)
            offsets.clear();
        // Equal offsets at both ends of the day mean one offset serves all its times. 3600 in the
        // morning and 7200 at night store kChangeDay, which no real offset can equal.
        const int morning = QDateTime(date, QTime(0, 0)).offsetFromUtc();
        const int night = QDateTime(date, QTime(23, 59, 59)).offsetFromUtc();
        it = offsets.insert(julian, morning == night ? morning : kChangeDay);
    }
    if (it.value() == kChangeDay)
        return QDateTime(date, time);
    return QDateTime(date, time, Qt::OffsetFromUTC, it.value());
}

DateParts DateParts::fromDateTime(const QDateTime &dateTime)
{
    if (dateTime.timeSpec() == Qt::OffsetFromUTC || dateTime.timeSpec() == Qt::UTC) {
        // Ours (toDateTime) carry the local offset of their day: their wall clock is the local
        // one, with no conversion through the C library.
        const QDate d = dateTime.date();
        const QTime t = dateTime.time();
        const DateParts own{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
        // The fields count as local only if toDateTime would give that day and time the same
        // offset. A UTC value where the local offset is 3600 fails this test and is converted
        // below. Validity is tested first so that toDateTime gets a real date.
        if (own.isValid() && own.toDateTime().offsetFromUtc() == dateTime.offsetFromUtc())
            return own;
    }
    const QDateTime local =
        dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

qint64 DateParts::toSeconds() const
{
    // Day 0 is 0001-01-01, so 0001-01-02 00:00:01 gives 86401. The date must be valid, as an
    // invalid one has no usable Julian day.
    const qint64 days = QDate(year, month, day).toJulianDay() - QDate(1, 1, 1).toJulianDay();
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

DateParts DateParts::fromSeconds(qint64 seconds)
{
    qint64 days = seconds / kSecondsPerDay;
    qint64 rest = seconds % kSecondsPerDay;
    // C++ division rounds toward zero: -1 gives day 0 and rest -1. The correction makes that day
    // -1 and rest 86399, which is 23:59:59 of the day before.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const QDate d = QDate::fromJulianDay(QDate(1, 1, 1).toJulianDay() + days);
    return {d.year(), d.month(), d.day(), int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
}

std::optional<DateParts> parseStoredDateParts(QStringView s)
{
    // Fixed positions: YYYY-MM-DD[ HH:MM:SS[.fff]]
    auto digitsAt = [&s](qsizetype at, int count) {
        // Reads without a bounds check, so the length tests below must come before its calls. A
        // sign or blank among the digits gives -1.
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const char16_t c = s[at + k].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    DateParts p;
    p.year = digitsAt(0, 4);
    p.month = digitsAt(5, 2);
    p.day = digitsAt(8, 2);
    if (s.size() > 10) {
        // Lengths 11 to 18 are refused, so a time must have its seconds.
        if (s.size() < 19 || (s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':')
            return std::nullopt;
        if (s.size() > 19) {
            if (s[19] != u'.')
                return std::nullopt;
            // The fraction is checked for digits and then dropped, not rounded.
            for (qsizetype k = 20; k < s.size(); ++k)
                if (s[k].unicode() < u'0' || s[k].unicode() > u'9')
                    return std::nullopt;
        }
        p.hour = digitsAt(11, 2);
        p.minute = digitsAt(14, 2);
        p.second = digitsAt(17, 2);
    }
    if (p.year < 0 || p.month < 0 || p.day < 0 || p.hour < 0 || p.minute < 0 || p.second < 0 ||
        !p.isValid())
        return std::nullopt;
    return p;
}

std::optional<DateParts> parseStoredDateUtf8(const char *text, qsizetype length)
{
    // Ten characters are the shortest stored date, and 32 is the size of the buffer below.
    if (length < 10 || length > 32)
        return std::nullopt;
    char16_t buffer[32];
    for (qsizetype k = 0; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        // A stored date is plain ASCII, so one byte becomes one UTF-16 unit and no decoding or
        // heap string is needed.
        if (c >= 0x80)
            return std::nullopt;
        buffer[k] = c;
    }
    return parseStoredDateParts(QStringView(buffer, length));
}

namespace {

// 1..12 for an English month name or its first three letters (any letter case), else 0.
int monthNumber(QStringView word)
{
    static const char *const names[] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
    if (word.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QLatin1StringView name(names[m]);
        // Three letters or the full length must match, so "sep" and "september" give 9 but "sept"
        // gives 0.
        if ((word.size() == 3 || word.size() == name.size()) &&
            name.startsWith(word, Qt::CaseInsensitive))
            return m + 1;
    }
    return 0;
}

QStringView readLetters(QStringView s, qsizetype &i)
{
    const qsizetype from = i;
    while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z')))
        ++i;
    return s.mid(from, i - from);
}

int fullYear(int value, int digits)
{
    // Two-digit years run from 1930 to 2029: 29 gives 2029 and 30 gives 1930. The digit count
    // decides, so "0024" stays year 24.
    return digits <= 2 ? (value < 30 ? 2000 + value : 1900 + value) : value;
}

// "Jan 3, 2024", "January 3 2024", "3 Jan 2024", "3-Jan-2024", each with an optional time.
std::optional<DateParts> parseNamedMonth(QStringView s)
{
    DateParts p;
    qsizetype i = 0;
    int yearDigits = 0;
    if (s[0].isDigit()) {
        p.day = readNumber(s, i, 2);
        if (p.day < 0 || i >= s.size() || (s[i] != u' ' && s[i] != u'-'))
            return std::nullopt;
        const QChar sep = s[i];
        // A blank separator may be a run, which skipBlanks consumes. At a dash it does nothing,
        // and the step below passes the dash. The second separator must equal the first, so "3-Jan
        // 2024" fails.
        skipBlanks(s, i);
        if (sep == u'-')
            ++i;
        p.month = monthNumber(readLetters(s, i));
        if (p.month == 0 || i >= s.size() || s[i] != sep)
            return std::nullopt;
        skipBlanks(s, i);
        if (sep == u'-')
            ++i;
    } else {
        p.month = monthNumber(readLetters(s, i));
        if (p.month == 0 || i >= s.size() || s[i] != u' ')
            return std::nullopt;
        skipBlanks(s, i);
        p.day = readNumber(s, i, 2);
        if (p.day < 0)
            return std::nullopt;
        if (i < s.size() && s[i] == u',')
            ++i;
        // The comma is optional but the blank is not: "Jan 3 2024" passes and "Jan 3,2024" fails.
        if (i >= s.size() || s[i] != u' ')
            return std::nullopt;
        skipBlanks(s, i);
    }
    const int year = readNumber(s, i, 4, &yearDigits);
    if (year < 0 || yearDigits == 3)
        return std::nullopt;
    p.year = fullYear(year, yearDigits);
    if (i < s.size()) {
        if (s[i] != u' ' && s[i] != u'\t')
            return std::nullopt;
        skipBlanks(s, i);
        if (!parseTime(s, i, p))
            return std::nullopt;
    }
    if (!p.isValid())
        return std::nullopt;
    return p;
}

} // namespace

std::optional<DateParts> parseJetDateParts(QStringView text)
{
    const QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.size() > 64)
        return std::nullopt;
    {
        // A month by name: before the day, or between day and year.
        qsizetype k = 0;
        // In "3-Jan-2024" k stops at 1, and the letter after the dash selects the named form.
        // "1/3/2024" stops at a slash and goes on to the numeric form.
        while (k < s.size() && s[k].isDigit())
            ++k;
        if (!s[0].isDigit() ||
            (k < s.size() - 1 && (s[k] == u' ' || s[k] == u'-') && s[k + 1].isLetter()))
            return parseNamedMonth(s);
    }
    DateParts p;
    qsizetype i = 0;
    int firstDigits = 0;
    const int a = readNumber(s, i, 4, &firstDigits);
    if (a < 0)
        return std::nullopt;
    if (i < s.size() && s[i] == u':') {
        // A time alone: Jet puts it on day 0 of its calendar.
        p.year = 1899;
        p.month = 12;
        p.day = 30;
        // Parsing restarts at 0 because the hour was already consumed as a. "14:30" gives
        // 1899-12-30 14:30:00.
        if (!parseTime(s, 0, p))
            return std::nullopt;
        return p;
    }
    if (i >= s.size() || (s[i] != u'/' && s[i] != u'-'))
        return std::nullopt;
    const QChar sep = s[i++];
    const int b = readNumber(s, i, 2);
    if (b < 0 || i >= s.size() || s[i] != sep)
        return std::nullopt;
    ++i;
    int lastDigits = 0;
    const int c = readNumber(s, i, 4, &lastDigits);
    if (c < 0)
        return std::nullopt;
    // Four leading digits mean year first, as in 2024-1-5, and the last number is then a day of at
    // most two digits.
    if (firstDigits == 4) {
        p.year = a;
        p.month = b;
        p.day = c;
        if (lastDigits > 2)
            return std::nullopt;
    } else {
        if (firstDigits > 2)
            return std::nullopt;
        // Month first, as Jet reads it; day first only where no month-first reading exists
        // (13/1/2024), as Jet also accepts.
        p.month = a;
        p.day = b;
        // 3/4/2024 stays March 4 and 13/1/2024 becomes January 13. 13/14/2024 is not swapped and
        // fails isValid below.
        if (a > 12 && b <= 12) {
            p.month = b;
            p.day = a;
        }
        if (lastDigits == 4 || lastDigits == 3)
            p.year = c;
        else if (lastDigits <= 2)
            p.year = c < 30 ? 2000 + c : 1900 + c;
    }
    if (i < s.size()) {
        if (s[i] != u' ' && s[i] != u'\t')
            return std::nullopt;
        skipBlanks(s, i);
        if (!parseTime(s, i, p))
            return std::nullopt;
    }
    if (!p.isValid())
        return std::nullopt;
    return p;
}

std::optional<DateParts> parseAnyDate(QStringView text)
{
    // The stored form does not trim, so a stored date with blanks around it falls through to the
    // Jet parser, which does.
    if (auto stored = parseStoredDateParts(text))
        return stored;
    return parseJetDateParts(text);
}

} // namespace jet

QString storedDateText(const QDateTime &dateTime)
{
    return jet::DateParts::fromDateTime(dateTime).storedText();
}

QString storedDateText(const QDate &date)
{
    // The time fields keep their default of 0, so a plain date is stored as midnight.
    return jet::DateParts{date.year(), date.month(), date.day()}.storedText();
}

std::optional<QDateTime> parseStoredDate(QStringView text)
{
    if (auto p = jet::parseStoredDateParts(text))
        return p->toDateTime();
    return std::nullopt;
}

std::optional<QDateTime> parseJetDate(QStringView text)
{
    if (auto p = jet::parseJetDateParts(text))
        return p->toDateTime();
    return std::nullopt;
}

QString jetDateLiteral(const QDateTime &dateTime)
{
    const jet::DateParts p = jet::DateParts::fromDateTime(dateTime);
    // Month comes first whatever the locale, matching parseJetDateParts. Minutes and seconds are
    // padded but the hour is not: #1/3/2024 9:05:07#.
    return QStringLiteral("#%1/%2/%3 %4:%5:%6#")
        .arg(p.month)
        .arg(p.day)
        .arg(p.year)
        .arg(p.hour)
        .arg(p.minute, 2, 10, QChar(u'0'))
        .arg(p.second, 2, 10, QChar(u'0'));
}

QString jetDateLiteral(const QDate &date)
{
    return QStringLiteral("#%1/%2/%3#").arg(date.month()).arg(date.day()).arg(date.year());
}

QString jetTextLiteral(const QString &text)
{
    QString doubled = text;
    // A quote inside the literal must be doubled or it would end the text: it's becomes 'it''s'.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

} // namespace zelvik::db
