// Values of a Recordset: reading cells, presenting them, checking and binding written values.

#include "store/engine/JetDate.h"
#include "store/engine/JetSql.h"
#include "store/engine/RecordsetPrivate.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace zelvik::db {

// Carries values between SQLite and QVariant in both directions. Going out, a column is read
// either straight from a statement or from a row copied into RowStore; both give a CellView, which
// presentCell turns into a QVariant according to the field's kind. Going in, coerceForField checks
// an assigned value and brings it to its stored form, presentPending shows that form before it is
// written, and bindVariant hands it to a statement. The kind and affinity derived from the
// declared column type steer the presenting and the checking.
FieldInfo fieldInfoFromDecltype(const QString &name, const char *decltype_)
{
    FieldInfo info;
    info.name = name;
    if (!decltype_)
        return info;
    // Upper case makes the searches below independent of how the type was spelled. A column
    // without a declared type, such as an expression, has already returned with the default kind
    // and affinity.
    const QByteArray type = QByteArray(decltype_).toUpper();
    // Kind and affinity are decided separately: DATETIME gives kind Date with affinity Numeric,
    // and BOOLEAN gives kind Bool with affinity Numeric.
    if (type.contains("BOOL"))
        info.kind = FieldKind::Bool;
    else if (type.contains("DATE") || type.contains("TIME"))
        info.kind = FieldKind::Date;
    // SQLite's rules of column affinity, in their order.
    if (type.contains("INT"))
        info.affinity = Affinity::Integer;
    else if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        info.affinity = Affinity::Text;
    else if (type.isEmpty() || type.contains("BLOB"))
        info.affinity = Affinity::None;
    else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        info.affinity = Affinity::Real;
    else
        info.affinity = Affinity::Numeric;
    return info;
}

// Cells and arena must be emptied together, because text and blob cells hold offsets into the
// arena.
void RowStore::clear()
{
    m_cells.clear();
    m_arena.clear();
    m_columns = 0;
}

// Copies the statement's current row to the end of the store. Every row between two clears must
// have the same number of columns, since cell() finds a row by multiplication.
void RowStore::append(sqlite3_stmt *stmt, int columns)
{
    m_columns = columns;
    for (int c = 0; c < columns; ++c) {
        StoredCell cell;
        // The type is read before any value, because SQLite leaves it undefined once a column has
        // been converted.
        cell.type = quint8(sqlite3_column_type(stmt, c));
        switch (cell.type) {
        case SQLITE_INTEGER:
            cell.value = sqlite3_column_int64(stmt, c);
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, c);
            // The bits of the double are copied, not its number converted, so one slot serves
            // integers and doubles without loss; cell() copies them back.
            std::memcpy(&cell.value, &d, sizeof d);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // The pointer is fetched before the size, so that the byte count belongs to the UTF-8
            // form just asked for.
            const void *data = cell.type == SQLITE_TEXT
                                   ? static_cast<const void *>(sqlite3_column_text(stmt, c))
                                   : sqlite3_column_blob(stmt, c);
            const int size = sqlite3_column_bytes(stmt, c);
            // An offset is kept instead of a pointer because the arena may move as it grows.
            // Storing "abc" and then "de" in an empty arena gives offsets 0 and 3.
            cell.value = m_arena.size();
            cell.size = quint32(size);
            // Empty text or an empty blob adds no bytes but keeps its type, so it stays distinct
            // from NULL.
            if (size > 0)
                m_arena.append(static_cast<const char *>(data), size);
            break;
        }
        default:
            break;
        }
        m_cells.push_back(cell);
    }
}

// The caller must give a row and column that exist. A text or blob view points into the arena and
// holds only until the next append or clear.
CellView RowStore::cell(qint64 row, int column) const
{
    // Cells lie row after row: with 3 columns, row 2, column 1 is cell 7.
    const StoredCell &s = m_cells[size_t(row * m_columns + column)];
    CellView v;
    v.type = s.type;
    switch (s.type) {
    case SQLITE_INTEGER:
        v.i = s.value;
        break;
    case SQLITE_FLOAT:
        std::memcpy(&v.d, &s.value, sizeof v.d);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        v.p = m_arena.constData() + s.value;
        v.n = s.size;
        break;
    default:
        break;
    }
    return v;
}

// Gives the same view as RowStore::cell without copying. Text and blob pointers belong to the
// statement and end with its next step, reset or finalize.
CellView cellOfStatement(sqlite3_stmt *stmt, int column)
{
    CellView v;
    v.type = sqlite3_column_type(stmt, column);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.i = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        v.d = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT:
        v.p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        v.n = sqlite3_column_bytes(stmt, column);
        break;
    case SQLITE_BLOB:
        v.p = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        v.n = sqlite3_column_bytes(stmt, column);
        break;
    default:
        break;
    }
    return v;
}

QVariant presentCell(const CellView &cell, FieldKind kind)
{
    switch (cell.type) {
    case SQLITE_INTEGER:
        if (kind == FieldKind::Bool)
            return QVariant(cell.i != 0);
        return QVariant(qlonglong(cell.i));
    case SQLITE_FLOAT:
        if (kind == FieldKind::Bool)
            return QVariant(cell.d != 0.0);
        return QVariant(cell.d);
    case SQLITE_TEXT:
        // Text that cannot be read as a date is still shown, as a plain string, so odd stored data
        // does not make a row unreadable.
        if (kind == FieldKind::Date) {
            if (auto date = jet::parseStoredDateUtf8(cell.p, cell.n))
                return QVariant(date->toDateTime());
        }
        return QVariant(QString::fromUtf8(cell.p, cell.n));
    case SQLITE_BLOB:
        return QVariant(QByteArray(cell.p, cell.n));
    default:
        return QVariant();
    }
}

// Shows a coerced but unwritten value as presentCell would show it after storing, so a field reads
// alike before and after the update.
QVariant presentPending(const QVariant &stored, FieldKind kind)
{
    if (!stored.isValid())
        return stored;
    if (kind == FieldKind::Date && stored.typeId() == QMetaType::QString) {
        if (auto date = jet::parseStoredDateParts(stored.toString()))
            return QVariant(date->toDateTime());
    }
    // coerceForField turns booleans into the integers 0 and 1, so they are turned back here.
    if (kind == FieldKind::Bool && stored.typeId() == QMetaType::LongLong)
        return QVariant(stored.toLongLong() != 0);
    return stored;
}

namespace {

// Never returns, which is why callers can end a branch with it and need no break or return after
// it.
[[noreturn]] void mismatch(const FieldInfo &field, const QVariant &value)
{
    throw DbError(QString::fromLatin1(ErrorSource::Recordset),
                  QStringLiteral("Data type mismatch: the field '%1' cannot take the value '%2'.")
                      .arg(field.name, value.toString()),
                  SQLITE_MISMATCH);
}

// Bool is not counted as a number here; callers that accept it test for it first.
bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(const QVariant &v)
{
    return isNumberType(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// A number read from text: integer when it is one, else double; nothing when not a number.
std::optional<QVariant> numberFromText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong i = t.toLongLong(&ok);
    // "12" gives an integer, while "12.0" and "1e3" fail here and become doubles, as does a whole
    // number too large for 64 bits.
    if (ok)
        return QVariant(i);
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d))
        return QVariant(d);
    return std::nullopt;
}

} // namespace

// Gives the value to store, or throws through mismatch. The kind is tried before the affinity, so
// a Date or Bool field never reaches the affinity switch.
QVariant coerceForField(const QVariant &value, const FieldInfo &field)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int type = value.typeId();
    if (field.kind == FieldKind::Date) {
        if (type == QMetaType::QDateTime)
            return storedDateText(value.toDateTime());
        if (type == QMetaType::QDate)
            return storedDateText(value.toDate());
        if (type == QMetaType::QString) {
            const QString text = value.toString();
            // Blank text clears a date; the Bool and numeric branches treat it the same way.
            if (text.trimmed().isEmpty())
                return QVariant();
            if (auto date = jet::parseAnyDate(text.trimmed()))
                return date->storedText();
        }
        if (isNumberType(value)) {
            // A Jet date number: days since 1899-12-30.
            const double days = value.toDouble();
            // The limit keeps the seconds well inside 64 bits and also turns away NaN. For
            // example, 1.5 days is 129600 seconds, giving noon on 1899-12-31.
            if (std::isfinite(days) && std::fabs(days) < 3.0e6) {
                const jet::DateParts zero{1899, 12, 30};
                return jet::DateParts::fromSeconds(zero.toSeconds() + std::llround(days * 86400.0))
                    .storedText();
            }
        }
        mismatch(field, value);
    }
    if (field.kind == FieldKind::Bool) {
        if (type == QMetaType::Bool)
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        // Any non-zero number is stored as 1, so -1 and 2 both become 1.
        if (isNumberType(value))
            return QVariant(qlonglong(value.toDouble() != 0.0 ? 1 : 0));
        if (type == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t.isEmpty())
                return QVariant();
            if (t == u"true" || t == u"yes" || t == u"on")
                return QVariant(qlonglong(1));
            if (t == u"false" || t == u"no" || t == u"off")
                return QVariant(qlonglong(0));
            if (auto n = numberFromText(t))
                return QVariant(qlonglong(n->toDouble() != 0.0 ? 1 : 0));
        }
        mismatch(field, value);
    }
    switch (field.affinity) {
    case Affinity::Integer:
    case Affinity::Real:
    case Affinity::Numeric:
        if (type == QMetaType::Bool)
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        if (isIntegerType(value))
            return QVariant(value.toLongLong());
        // A fraction is passed on as a double even for an Integer field; it is not rounded or
        // refused here.
        if (isNumberType(value))
            return QVariant(value.toDouble());
        if (type == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            if (auto n = numberFromText(value.toString()))
                return *n;
        }
        mismatch(field, value);
    // Numbers, strings and byte arrays pass unchanged; for a text column SQLite's own affinity
    // turns numbers into text on storing.
    case Affinity::Text:
    case Affinity::None:
        if (type == QMetaType::QDateTime)
            return storedDateText(value.toDateTime());
        if (type == QMetaType::QDate)
            return storedDateText(value.toDate());
        if (type == QMetaType::Bool)
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        return value;
    }
    return value;
}

// Parameter indexes start at 1. Text and blobs are bound with SQLITE_TRANSIENT because the local
// byte arrays are gone when this function returns, before the statement runs.
void bindVariant(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // Dates use the same text form as coerceForField, so bound and stored dates can be
        // compared as text.
        const QByteArray text =
            (value.typeId() == QMetaType::QDate ? storedDateText(value.toDate())
                                                : storedDateText(value.toDateTime()))
                .toUtf8();
        sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    default:
        // Integers are bound as integers; falling through to the text below would make 5 the
        // string "5".
        if (isIntegerType(value)) {
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            return;
        }
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
}

} // namespace zelvik::db
