#include "store/engine/Compact.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/EngineLog.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <sqlite3.h>
#include <unistd.h>

namespace zelvik::db {

namespace {

constexpr std::array<const char *, 3> kTables = {"file", "FileRelation", "block"};

DbError compactError(const QString &description, int code)
{
    return DbError(QString::fromLatin1(ErrorSource::Compact), description, code);
}

std::array<qint64, 3> rowCounts(Connection &connection)
{
    std::array<qint64, 3> counts{};
    for (size_t i = 0; i < kTables.size(); ++i) {
        const QByteArray sql = QByteArray("SELECT count(*) FROM \"") + kTables[i] + '"';
        StatementPtr stmt = connection.prepare(sql);
        counts[i] = connection.step(stmt.get()) ? sqlite3_column_int64(stmt.get(), 0) : 0;
        connection.recycle(sql, std::move(stmt));
    }
    return counts;
}

QString quickCheck(Connection &connection)
{
    const QByteArray sql("PRAGMA quick_check");
    StatementPtr stmt = connection.prepare(sql);
    QString result;
    if (connection.step(stmt.get()))
        result =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    connection.recycle(sql, std::move(stmt));
    return result;
}

void flushFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        throw compactError(
            QStringLiteral("Cannot flush '%1' to disk: %2.").arg(path, file.errorString()),
            SQLITE_IOERR);
}

} // namespace

void checkLibraryFile(const QString &path)
{
    try {
        Connection connection;
        connection.openPath(path, OpenMode::ReadOnly);
        const QString result = quickCheck(connection);
        if (result != u"ok")
            throw compactError(QStringLiteral("The library '%1' is damaged: %2").arg(path, result),
                               SQLITE_CORRUPT);
    } catch (const DbError &e) {
        if (e.source() == QLatin1StringView(ErrorSource::Compact))
            throw;
        throw compactError(e.description(), e.code());
    }
}

void compactDatabase(const QString &sourcePath, const QString &targetPath)
{
    if (Connection::isFileOpen(sourcePath))
        throw compactError(QStringLiteral("The library '%1' is still open; it must be closed "
                                          "before it is compacted.")
                               .arg(sourcePath),
                           SQLITE_BUSY);
    if (QFileInfo::exists(targetPath))
        throw compactError(QStringLiteral("The file '%1' exists already.").arg(targetPath),
                           SQLITE_CANTOPEN);
    std::array<qint64, 3> before{};
    try {
        {
            // Read/write, so that a journal left by a crash is rolled back before copying.
            Connection source;
            source.openPath(sourcePath, OpenMode::ReadWrite);
            before = rowCounts(source);
            const QByteArray sql("VACUUM INTO ?1");
            StatementPtr stmt = source.prepare(sql, true);
            const QByteArray target = QFile::encodeName(QFileInfo(targetPath).absoluteFilePath());
            sqlite3_bind_text(stmt.get(), 1, target.constData(), int(target.size()),
                              SQLITE_TRANSIENT);
            while (source.step(stmt.get())) {
            }
            source.recycle(sql, std::move(stmt));
        }
        flushFile(targetPath);
        checkLibraryFile(targetPath);
        Connection check;
        check.openPath(targetPath, OpenMode::ReadOnly);
        const std::array<qint64, 3> after = rowCounts(check);
        check.close();
        if (after != before)
            throw compactError(QStringLiteral("The compacted copy '%1' does not hold the rows of "
                                              "'%2'.")
                                   .arg(targetPath, sourcePath),
                               SQLITE_CORRUPT);
    } catch (const DbError &e) {
        QFile::remove(targetPath);
        qCWarning(lcEngine) << "compaction of" << sourcePath << "failed:" << e.message();
        if (e.source() == QLatin1StringView(ErrorSource::Compact))
            throw;
        throw compactError(e.description(), e.code());
    }
    qCDebug(lcEngine) << "compacted" << sourcePath << "into" << targetPath;
}

} // namespace zelvik::db
