// zelvik-sql LIBRARY 'SQL TEXT'
//
// Runs one Jet SQL text through the engine layer on a library file, as the program would. A text
// that gives rows prints a header line of the field names and one line per row, fields separated
// by tabs (NULL as nothing; dates as stored; yes/no as true/false; blobs as X'hex'; a backslash,
// tab, line feed or carriage return inside a value as \\, \t, \n, \r). Any other statement
// prints "N rows affected". On an error it prints source->description on standard error and
// exits with 1 (2 for wrong arguments). A read-only library file is opened read-only.

#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QDateTime>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

using namespace zelvik::db;

namespace {

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString cell(const QVariant &value)
{
    if (!value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex().toUpper()) +
               u'\'';
    default:
        return escaped(value.toString());
    }
}

void openLibrary(Connection &connection, const QString &path)
{
    try {
        connection.openPath(path);
    } catch (const DbError &e) {
        if (e.code() != SQLITE_READONLY)
            throw;
        connection.openPath(path, OpenMode::ReadOnly);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zelvik-sql LIBRARY 'SQL TEXT'\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString sql = QString::fromLocal8Bit(argv[2]);
    try {
        Connection connection;
        openLibrary(connection, path);
        if (!connection.returnsRows(sql)) {
            print(stdout, QStringLiteral("%1 rows affected\n").arg(connection.execute(sql)));
            return 0;
        }
        Recordset rs;
        rs.open(sql, connection, CursorType::ForwardOnly, LockType::ReadOnly);
        QStringList header;
        for (int i = 0; i < rs.fieldCount(); ++i)
            header << escaped(rs.fieldName(i));
        print(stdout, header.join(u'\t') + u'\n');
        QStringList fields;
        for (; !rs.isEOF(); rs.moveNext()) {
            fields.clear();
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << cell(rs.value(i));
            print(stdout, fields.join(u'\t') + u'\n');
        }
    } catch (const DbError &e) {
        print(stderr, e.message() + u'\n');
        return 1;
    }
    return 0;
}
