#pragma once
// Internal to the engine layer: dates as fields, parsed and formatted without time-zone
// arithmetic, so a local time in a daylight-saving gap is stored as written.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace zelvik::db::jet {

struct DateParts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    bool isValid() const;
    // "YYYY-MM-DD HH:MM:SS"
    QString storedText() const;
    // The local wall-clock time as a QDateTime: with the local offset from UTC of that day
    // (Qt::OffsetFromUTC), or Qt::LocalTime on a day the clocks change. It compares, formats and
    // converts as that local time.
    QDateTime toDateTime() const;
    static DateParts fromDateTime(const QDateTime &dateTime);
    // Seconds since 0001-01-01 00:00:00 on the proleptic Gregorian calendar (no time zones).
    qint64 toSeconds() const;
    static DateParts fromSeconds(qint64 seconds);
};

// The stored form: "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" (a "T" instead of the blank and a
// fraction of seconds are accepted too).
std::optional<DateParts> parseStoredDateParts(QStringView text);
std::optional<DateParts> parseStoredDateUtf8(const char *text, qsizetype length);
// The inside of a Jet date literal (see parseJetDate in JetSql.h).
std::optional<DateParts> parseJetDateParts(QStringView text);
// Either form: the stored one first.
std::optional<DateParts> parseAnyDate(QStringView text);

} // namespace zelvik::db::jet
