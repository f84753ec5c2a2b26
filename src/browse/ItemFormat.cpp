/*
 * Converts database field values into what the item list shows and sorts by. The functions keep no
 * state; those that take a value deal with null first and then choose by the type the QVariant
 * holds, sharing isWholeNumber() for the integer types. A list cell goes through listCellText(),
 * which picks between a size in KB and plain field text. Its sort value comes separately from
 * sortValue(), so the order of numbers and dates does not depend on their displayed form.
 */
#include "browse/ItemFormat.h"

#include "browse/ItemQuery.h"
#include "shell/services/Val.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace zelvik {

namespace {

// Looks at the stored type, not at the content: a text "12" or a double 12.0 is not a whole number
// here and takes another path in the callers.
bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Truncates towards zero, clamped to the 64-bit range (a cast of an out-of-range double is
// undefined).
qint64 truncated(double value)
{
    // std::clamp would pass NaN through, and casting that to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Slightly below 2^63, about 9.223e18, so the clamped value still fits after the cast.
    constexpr double limit = 9.2e18;
    return qint64(std::trunc(std::clamp(value, -limit, limit)));
}

QString dateTimeText(const QDateTime &dateTime)
{
    const QLocale locale = QLocale::system();
    QString text = locale.toString(dateTime.date(), QLocale::ShortFormat);
    // Midnight counts as "no time given", so a value stored at exactly 00:00 shows its date alone.
    if (dateTime.time() != QTime(0, 0))
        text += u' ' + locale.toString(dateTime.time(), QLocale::ShortFormat);
    return text;
}

} // namespace

QString fieldText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. Very large
        // values switch to exponent form, such as 1e+20.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateTimeText(QDateTime(value.toDate(), QTime(0, 0)));
    // Needs its own case, because QVariant would otherwise turn the bytes into text at the end of
    // this function.
    case QMetaType::QByteArray:
        return {};
    default:
        break;
    }
    if (isWholeNumber(value))
        return QString::number(value.toLongLong());
    return trimBlanks(value.toString());
}

bool isFileSizeField(const QString &field)
{
    return field.compare(u"FileSize", Qt::CaseInsensitive) == 0;
}

QString listCellText(const QString &field, const QVariant &value)
{
    return isFileSizeField(field) ? kilobyteText(value) : fieldText(value);
}

QString kilobyteText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    qint64 kilobytes = 0;
    // Integers are divided as integers, which drops the fraction without a detour through double:
    // 2047 bytes give "1 KB" and 1023 give "0 KB".
    if (isWholeNumber(value))
        kilobytes = value.toLongLong() / 1024;
    else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        kilobytes = truncated(value.toDouble() / 1024);
    else
        kilobytes = truncated(Val(value.toString()) / 1024);
    return QString::number(kilobytes) + QStringLiteral(" KB");
}

// A number or date field missing from this table sorts as text, and in plain text order "10" comes
// before "9".
bool sortsByValue(const QString &field)
{
    static const char16_t *const Fields[] = {
        u"ID",     u"ParentID", u"ChildID",    u"FileSize",   u"linknum",
        u"status", u"BlockID",  u"CreateDate", u"ImportDate", u"FileModifyDate",
    };
    for (const char16_t *name : Fields) {
        if (field.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<double> sortValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN compares false with everything and would upset a sort, so it counts as having no
        // value.
        return std::isnan(d) ? std::nullopt : std::optional<double>(d);
    }
    case QMetaType::QDateTime:
        return double(value.toDateTime().toMSecsSinceEpoch());
    case QMetaType::QDate:
        // A plain date counts as its midnight, which puts it on the same millisecond scale as the
        // date-times.
        return double(QDateTime(value.toDate(), QTime(0, 0)).toMSecsSinceEpoch());
    case QMetaType::QString: {
        bool ok = false;
        // The whole trimmed text must be an integer: " 12 " gives 12, while "12a" and "1.5" give
        // no value.
        const qint64 number = trimBlanks(value.toString()).toLongLong(&ok);
        return ok ? std::optional<double>(double(number)) : std::nullopt;
    }
    default:
        break;
    }
    if (isWholeNumber(value))
        return double(value.toLongLong());
    return std::nullopt;
}

StatusLook statusLook(const QVariant &status)
{
    // Tested before the conversion, since a null of a number type can convert to 0 and would then
    // look blue.
    if (!status.isValid() || status.isNull())
        return StatusLook::Normal;
    bool ok = false;
    // The conversion also accepts numeric text, so "30" is red like the number 30; text that is
    // not a number keeps the normal look.
    const qint64 value = status.toLongLong(&ok);
    if (!ok)
        return StatusLook::Normal;
    switch (value) {
    case 0:
        return StatusLook::Blue;
    case 30:
    case 31:
        return StatusLook::Red;
    case 32:
    case 33:
        return StatusLook::RedBold;
    default:
        return StatusLook::Normal;
    }
}

} // namespace zelvik
