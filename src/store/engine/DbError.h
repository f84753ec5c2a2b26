#pragma once
// The one error type of the database engine layer. Every failure of a connection, a result set,
// the SQL translator, a binary stream, compaction or a record helper is thrown as a DbError;
// commands catch it at their own boundary and show message() (source + "->" + description).
//
// code() is SQLite's primary result code where the failure comes from SQLite or matches one of
// its kinds (SQLITE_CANTOPEN for a missing file, SQLITE_NOTADB, SQLITE_CORRUPT, SQLITE_READONLY,
// SQLITE_BUSY for a library locked past the busy timeout, SQLITE_MISUSE for a call in the wrong
// state such as reading a field at EOF, SQLITE_MISMATCH for a value a column cannot take,
// SQLITE_ERROR for everything else), or QueryStopped for a query the user stopped
// (QueryWatch.h). The numbers are SQLite's (include <sqlite3.h> to name them).

#include <QByteArray>
#include <QString>
#include <exception>

namespace zelvik::db {

// Source texts used by the layer (the part of message() before "->").
namespace ErrorSource {
inline constexpr char Connection[] = "Connection";
inline constexpr char Recordset[] = "Recordset";
inline constexpr char Engine[] = "Database engine"; // SQLite's own errors for a SQL text
inline constexpr char BinaryStream[] = "BinaryStream";
inline constexpr char Compact[] = "Compact";
inline constexpr char MyDB[] = "myDB";
} // namespace ErrorSource

class DbError : public std::exception
{
public:
    // The code of a query stopped through the QueryWatch (SQLITE_INTERRUPT).
    static constexpr int QueryStopped = 9;

    DbError(QString source, QString description, int code = 1 /* SQLITE_ERROR */);

    QString source() const { return m_source; }
    QString description() const { return m_description; }
    int code() const { return m_code; }
    bool isQueryStopped() const { return m_code == QueryStopped; }
    // source + "->" + description: the text message boxes show.
    QString message() const { return m_source + QStringLiteral("->") + m_description; }
    // message() in UTF-8; valid as long as the error object.
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_source;
    QString m_description;
    int m_code;
    QByteArray m_what;
};

} // namespace zelvik::db
