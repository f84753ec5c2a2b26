#pragma once
// The binary stream: a whole file's bytes in memory, loaded from a file and saved to a file, and
// moved into and out of a blob field of a Recordset. There is no size limit of its own: a file is
// read whole.
//
//   db::BinaryStream stream;
//   stream.loadFromFile(path);                       // throws DbError when it cannot be read
//   rs.setValue("block", stream.read()); rs.update();
//
//   stream.write(rs.value("block").toByteArray());
//   stream.saveToFile(workingCopy);                  // replaces the file atomically, flushed
//
// Errors are DbError with source "BinaryStream", naming the file. Threading: any one thread.

#include <QByteArray>
#include <QString>

namespace zelvik::db {

class Recordset;

class BinaryStream
{
public:
    enum class SaveMode { CreateNotExist, CreateOverWrite };

    // Replaces the stream's bytes with the whole content of the file.
    void loadFromFile(const QString &path);
    // Writes the bytes to the file: to a temporary file beside it, flushed to disk, then renamed
    // over the target, so a crash leaves the old file or the new one, never a part. With
    // CreateNotExist an existing file is an error.
    void saveToFile(const QString &path, SaveMode mode = SaveMode::CreateOverWrite) const;

    const QByteArray &read() const { return m_bytes; }
    void write(const QByteArray &bytes) { m_bytes += bytes; }
    void clear() { m_bytes.clear(); }
    qint64 size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

// Loads the file into `field` of the current row of `rs` (setValue; the caller calls update()).
void loadFileIntoField(Recordset &rs, const QString &field, const QString &path);
// Writes the bytes of `field` of the current row to the file (a NULL field writes an empty file).
void saveFieldToFile(Recordset &rs, const QString &field, const QString &path,
                     BinaryStream::SaveMode mode = BinaryStream::SaveMode::CreateOverWrite);

} // namespace zelvik::db
