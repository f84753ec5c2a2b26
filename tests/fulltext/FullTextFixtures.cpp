/*
 * Builds real document files for tests that need more than plain text. minimalPdf only returns
 * bytes, which storedFile can then place as an item's stored copy, while writeZip and its caller
 * writeOdt write straight to a path. storedFile adds the database row first, because the file's
 * name is made from the new ID. Failures come back as false or an empty ID, so callers have to
 * check them.
 */
#include "FullTextFixtures.h"

#include "LibraryContent.h"
#include "store/Naming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace zelvik::test {

QByteArray minimalPdf(const QString &text, bool encrypted)
{
    QByteArray escaped = text.toLatin1();
    // Backslashes are doubled first. In the other order the ones added before parentheses would be
    // doubled too, and "(" would end up as two backslashes and a bare parenthesis.
    escaped.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    const QByteArray stream = "BT /F1 24 Tf 72 700 Td (" + escaped + ") Tj ET";
    // An object's number is its place in this list plus one, and references such as "4 0 R" rely
    // on it. Insert new objects only at the end.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    // Appended sixth, which is the number the trailer's /Encrypt entry names.
    if (encrypted)
        objects << "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, '7') + "> /U <" +
                       QByteArray(64, '3') + "> /P -4 >>";
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object's header is added, so it points at the "1" of "1 0 obj". The
        // first offset is 9, the length of the version line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count includes entry 0, the head of the free list: five objects give "0 6".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes: ten digits for the offset and ten for the rest,
    // including the blank before the line break.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R";
    if (encrypted)
        pdf += " /Encrypt 6 0 R /ID [<0123456789abcdef0123456789abcdef> "
               "<0123456789abcdef0123456789abcdef>]";
    pdf += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    int error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // The sources read the bytes at zip_close(): keep them alive until then.
    QList<QByteArray> kept;
    for (const auto &[name, bytes] : members) {
        // When the list grows, the QByteArray handles move but their bytes stay put, so pointers
        // already handed to libzip remain valid.
        kept << bytes;
        zip_source_t *source = zip_source_buffer(archive, kept.back().constData(),
                                                 zip_uint64_t(kept.back().size()), 0);
        // libzip takes over the source only when the add succeeds; on failure it must be freed
        // here, before the archive is discarded unwritten.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source,
                                    ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

bool writeOdt(const QString &path, const QStringList &paragraphs)
{
    QByteArray body;
    for (const QString &p : paragraphs)
        body += "<text:p>" + p.toHtmlEscaped().toUtf8() + "</text:p>";
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:text>" +
        body + "</office:text></office:body></office:document-content>";
    // ODF puts the mimetype member first, and writeZip keeps the given order.
    return writeZip(
        path, {{QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.text")},
               {QStringLiteral("content.xml"), content}});
}

QString storedFile(db::Connection &connection, const QString &databasePath, const QString &parentId,
                   const QString &name, const QString &ext, const QByteArray &bytes)
{
    LibraryContent content(connection);
    const QString id = content.file(parentId, name, ext, bytes.size());
    QDir().mkpath(myDB::TempDir(databasePath));
    QFile file(myDB::StoredCopyPath(databasePath, id, ext));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return id;
}

} // namespace zelvik::test
