#pragma once
// TextExtractor: the text of one stored copy, for the content index. Chosen by the file's
// content first (a PDF begins "%PDF-", ODF and OOXML documents are zip archives) and by its
// extension otherwise: plain text (txt, text, md, csv, log, ...), HTML (htm, html, xhtml, xml),
// PDF through poppler, ODF (odt, ods, odp: content.xml) and OOXML (docx: word/document.xml,
// xlsx: xl/sharedStrings.xml, pptx: ppt/slides/slide*.xml) through their XML. Other files have
// no text for the index (Outcome::NoText), which is no fault.
//
// Bounds (what one extraction may hold in memory, whatever the file):
// - plain text and HTML: at most maxReadBytes() of the file are read (a 2 GB log is indexed by
//   its first part; the rest is not read);
// - PDF: a file over maxPdfBytes() is skipped; poppler reads the file itself;
// - zip documents: the archive's directory is read from the file, and at most
//   maxUnpackedBytes() are unpacked over all members read; a document whose members would unpack
//   to more (a zip bomb) is skipped;
// - the text kept is cut after maxTextChars() characters.
// So one extraction holds at most about maxPdfBytes() + maxUnpackedBytes() + 2 x maxTextChars()
// x 2 bytes (about 100 MiB), and the indexer runs at most two at once.
//
// A file that cannot be read (missing, unreadable, an encrypted or damaged PDF, a damaged
// archive, a member over the bound) gives Outcome::Skipped with a reason for the library check.
// The text is not folded (ContentMatch.h folds it). Never throws. Threading: any thread; one call
// touches only its own file and objects.

#include <QString>

namespace zelvik::fulltext {

enum class Outcome { Text = 0, NoText = 1, Skipped = 2 };

struct Extraction
{
    Outcome outcome = Outcome::NoText;
    QString text;   // Outcome::Text: the text (possibly empty)
    QString reason; // Outcome::Skipped: why, e.g. "the PDF is encrypted"
};

Extraction extractText(const QString &path, const QString &ext);

constexpr qint64 maxReadBytes()
{
    return 8 * 1024 * 1024;
}
constexpr qint64 maxPdfBytes()
{
    return 64 * 1024 * 1024;
}
constexpr qint64 maxUnpackedBytes()
{
    return 32 * 1024 * 1024;
}
constexpr qsizetype maxTextChars()
{
    return 1024 * 1024;
}

} // namespace zelvik::fulltext
