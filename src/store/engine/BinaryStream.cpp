#include "store/engine/BinaryStream.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sqlite3.h>
#include <unistd.h>

namespace zelvik::db {

namespace {
DbError streamError(const QString &description, int code)
{
    return DbError(QString::fromLatin1(ErrorSource::BinaryStream), description, code);
}
} // namespace

void BinaryStream::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw streamError(
            QStringLiteral("Cannot read the file '%1': %2.").arg(path, file.errorString()),
            SQLITE_CANTOPEN);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw streamError(
            QStringLiteral("Cannot read the file '%1': %2.").arg(path, file.errorString()),
            SQLITE_IOERR);
    m_bytes = std::move(bytes);
}

void BinaryStream::saveToFile(const QString &path, SaveMode mode) const
{
    if (mode == SaveMode::CreateNotExist && QFileInfo::exists(path))
        throw streamError(QStringLiteral("The file '%1' exists already.").arg(path),
                          SQLITE_CANTOPEN);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw streamError(
            QStringLiteral("Cannot write the file '%1': %2.").arg(path, file.errorString()),
            SQLITE_CANTOPEN);
    const bool written =
        file.write(m_bytes) == m_bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw streamError(QStringLiteral("Cannot write the file '%1': %2.").arg(path, reason),
                          SQLITE_IOERR);
    }
    if (!file.commit())
        throw streamError(
            QStringLiteral("Cannot write the file '%1': %2.").arg(path, file.errorString()),
            SQLITE_IOERR);
}

void loadFileIntoField(Recordset &rs, const QString &field, const QString &path)
{
    BinaryStream stream;
    stream.loadFromFile(path);
    rs.setValue(field, stream.read());
}

void saveFieldToFile(Recordset &rs, const QString &field, const QString &path,
                     BinaryStream::SaveMode mode)
{
    BinaryStream stream;
    stream.write(rs.value(field).toByteArray());
    stream.saveToFile(path, mode);
}

} // namespace zelvik::db
