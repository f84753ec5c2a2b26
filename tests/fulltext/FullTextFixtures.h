#pragma once
// Small real documents made by the content index tests: a hand-made PDF (optionally with an
// encryption dictionary the empty password does not open), zip archives (ODF, OOXML, a bomb),
// and file items with their stored copies.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace zelvik::db {
class Connection;
}

namespace zelvik::test {

// A one-page PDF showing `text` (ASCII) in Helvetica, with a correct cross-reference table.
QByteArray minimalPdf(const QString &text, bool encrypted = false);

// Writes a zip archive at `path` with the members in order (deflated). False on failure.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members);

// An ODT whose content.xml holds the paragraphs.
bool writeOdt(const QString &path, const QStringList &paragraphs);

// A "FIL" item under `parentId` of the library at `databasePath` with its stored copy `bytes`
// (FileSize its length). Returns the ID.
QString storedFile(db::Connection &connection, const QString &databasePath, const QString &parentId,
                   const QString &name, const QString &ext, const QByteArray &bytes);

} // namespace zelvik::test
