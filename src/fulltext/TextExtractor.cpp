/*
 * Turns one stored file into text for the index, or into a reason why it has none. extractText
 * looks at the first bytes, then at the extension, and hands the file to the PDF, zip or plain
 * text branch. The zip branch picks the members that hold text, unpacks them one by one against a
 * common byte budget and appends the characters of their XML to one string. The loops may run a
 * little past the character limit, because withText makes the final cut for every branch. Failures
 * come back as values made by skipped(). Calls share no changing state but poppler's message
 * handler, which is set once.
 */
#include "fulltext/TextExtractor.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <zip.h>

#include <memory>
#include <mutex>

namespace zelvik::fulltext {

namespace {

Extraction skipped(const QString &reason)
{
    Extraction e;
    e.outcome = Outcome::Skipped;
    e.reason = reason;
    return e;
}

// The outcome is Text even when the string is empty, so a readable but empty file stays distinct
// from one of a kind that has no text.
Extraction withText(QString text)
{
    Extraction e;
    e.outcome = Outcome::Text;
    if (text.size() > maxTextChars())
        text.truncate(maxTextChars());
    e.text = std::move(text);
    return e;
}

// Whole names are compared without regard to case and without a dot: "PDF" matches "pdf", ".pdf"
// does not.
bool isOneOf(const QString &ext, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (ext.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Text bytes: a byte-order mark decides, else UTF-8 when the bytes are valid UTF-8, else
// Latin-1 (every byte is a character). A cut at the read bound may split the last character of
// UTF-8: the decoder keeps it pending and it is dropped.
QString decodeText(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    // Stateless makes an unfinished last character count as an error, where the second decoder
    // only holds it back: the bytes 61 C3 fail here and give "a" there.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // A split character at the cut is no error of the file.
    QStringDecoder tolerant(QStringDecoder::Utf8);
    text = tolerant.decode(bytes);
    if (!tolerant.hasError())
        return text;
    // Reached when the bytes are invalid before the end as well: E9 20 fails both passes and
    // becomes "é" and a blank.
    return QString::fromLatin1(bytes);
}

// Takes the reference without its "&" and ";". "#x41" and "#65" both give "A". What cannot be
// decoded becomes a blank rather than nothing, so the words on either side do not join. Names are
// matched with their case, so "AMP" is unknown here.
QString decodeEntity(QStringView name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // A lone "#" or bad digits leave ok false. Zero, surrogate halves and values above
        // 0x10FFFF are no characters and must not reach fromUcs4.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QStringLiteral(" ");
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    static const struct
    {
        const char16_t *name;
        const char16_t *text;
    } known[] = {{u"amp", u"&"},  {u"lt", u"<"},     {u"gt", u">"},     {u"quot", u"\""},
                 {u"apos", u"'"}, {u"nbsp", u" "},   {u"eacute", u"é"}, {u"egrave", u"è"},
                 {u"auml", u"ä"}, {u"ouml", u"ö"},   {u"uuml", u"ü"},   {u"szlig", u"ß"},
                 {u"copy", u"©"}, {u"hellip", u"…"}, {u"ndash", u"–"},  {u"mdash", u"—"}};
    for (const auto &k : known)
        if (name == QStringView(k.name))
            return QString::fromUtf16(k.text);
    return QStringLiteral(" ");
}

// The text of an HTML page: tags become blanks, the content of script and style elements and
// comments is dropped, character references are decoded. Linear, whatever the markup.
QString htmlText(QStringView html)
{
    QString out;
    out.reserve(html.size() / 2);
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            // Tested before the general tag case because a comment may contain ">", which would
            // end it too early. An unclosed comment swallows the rest of the page. No blank is
            // added, so "a<!-- x -->b" gives "ab".
            if (html.mid(i, 4) == u"<!--") {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            // A "<" without any later ">" ends the text here; what follows it is dropped.
            const qsizetype end = html.indexOf(u'>', i + 1);
            if (end < 0)
                break;
            const QStringView tag = html.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
            for (const char16_t *raw : {u"script", u"style"}) {
                const QStringView name(raw);
                // The character after the name must not be a letter or digit, so "script src=x"
                // matches and "scripted" does not. A self-closing tag has no content to skip.
                if (tag.startsWith(name, Qt::CaseInsensitive) &&
                    (tag.size() == name.size() || !tag[name.size()].isLetterOrNumber()) &&
                    !tag.endsWith(u'/')) {
                    const QString close = QStringLiteral("</") + name.toString();
                    const qsizetype stop = html.indexOf(close, i, Qt::CaseInsensitive);
                    // Stops on the "<" of the closing tag, not behind it; the main loop then
                    // consumes that as an ordinary tag. Without a closing tag the rest of the page
                    // is dropped.
                    i = stop < 0 ? n : stop;
                }
            }
            out += u' ';
            continue;
        }
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i + 1);
            // The name must have 1 to 11 characters: in "&amp;" at i = 0 the semicolon is at 4 and
            // the name is "amp". Any other "&" falls through and is kept as a plain character.
            if (semi > i + 1 && semi - i <= 12) {
                out += decodeEntity(html.mid(i + 1, semi - i - 1));
                i = semi + 1;
                continue;
            }
        }
        out += c;
        ++i;
        if (out.size() > maxTextChars())
            break;
    }
    return out;
}

// The characters of an ODF or OOXML part; paragraphs, cells, tabs and breaks are separated by a
// blank (runs inside a word are not, so "Hel" "lo" in two runs stays "Hello").
bool xmlText(const QByteArray &xml, QString &out)
{
    // The result is appended to `out`, which zipDocument passes on from part to part, so the limit
    // below counts the text of all parts so far.
    QXmlStreamReader reader(xml);
    static const char16_t *separators[] = {u"p",          u"h",  u"tab",  u"br",
                                           u"s",          u"tc", u"si",   u"line-break",
                                           u"table-cell", u"c",  u"frame"};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            out += reader.text();
            break;
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
            // name() is the local name without its prefix, so text:p and w:p both match "p". Start
            // and end tags each add a blank; repeated blanks are left in.
            for (const char16_t *name : separators)
                if (reader.name() == QStringView(name)) {
                    out += u' ';
                    break;
                }
            break;
        default:
            break;
        }
        // Enough text counts as success: the remaining XML is not parsed, so damage further on
        // goes unnoticed.
        if (out.size() > maxTextChars())
            return true;
    }
    return !reader.hasError();
}

// Discard closes the archive without writing anything back. The archive must outlive the members
// opened from it, which holds because readMember closes its member before it returns.
struct ZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// Reads member `index` whole into `out`, unpacking at most `budget` bytes (the member's stated
// size is not trusted: the count of bytes actually unpacked is). False when the member would
// unpack to more, or cannot be read (`error` says which).
bool readMember(zip_t *archive, zip_uint64_t index, qint64 &budget, QByteArray &out, QString &error)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        error = QStringLiteral("the document's archive is damaged (%1)")
                    .arg(QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            error = QStringLiteral("the document's archive is damaged (%1)")
                        .arg(QString::fromUtf8(zip_file_strerror(file.get())));
            return false;
        }
        if (got == 0)
            return true;
        // The budget is the caller's and shrinks with every member, so many small members count
        // like one large one. Checking before the append keeps `out` within it: with 1000 bytes
        // left, a block of 4096 is refused, while one of exactly 1000 still fits.
        if (got > budget) {
            error = QStringLiteral("the document unpacks to more than %1 MiB")
                        .arg(maxUnpackedBytes() / (1024 * 1024));
            return false;
        }
        budget -= got;
        out.append(buffer, qsizetype(got));
    }
}

// `isDocument` tells extractText whether a Skipped result is worth reporting. It becomes true when
// a text part is found or, if the archive cannot be opened, when the extension names a document.
// One part that fails skips the whole document, even if earlier parts gave text.
Extraction zipDocument(const QString &path, const QString &ext, bool &isDocument)
{
    isDocument = false;
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        isDocument = isOneOf(ext, {"odt", "ods", "odp", "odg", "docx", "xlsx", "pptx"});
        return skipped(QStringLiteral("the document's archive cannot be read (%1)").arg(why));
    }
    // The parts holding the text, by the kind of document the archive is.
    QList<zip_uint64_t> parts;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QList<QPair<QString, zip_uint64_t>> slides;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), 0);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (name == u"content.xml" || name == u"word/document.xml" ||
            name == u"xl/sharedStrings.xml")
            parts << zip_uint64_t(i);
        else if (name.startsWith(u"ppt/slides/slide") && name.endsWith(u".xml"))
            slides << qMakePair(name, zip_uint64_t(i));
    }
    // Slides in their number order (slide2 before slide10).
    std::sort(slides.begin(), slides.end(), [](const auto &a, const auto &b) {
        // Length decides first: "ppt/slides/slide2.xml" has 21 characters and
        // "ppt/slides/slide10.xml" has 22. Comparing the names alone would put slide10 first,
        // since "1" sorts before "2".
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size()
                                                : a.first < b.first;
    });
    for (const auto &slide : slides)
        parts << slide.second;
    if (parts.isEmpty())
        return {}; // an archive that is no document: no text
    isDocument = true;
    qint64 budget = maxUnpackedBytes();
    QString text;
    for (const zip_uint64_t index : parts) {
        QByteArray xml;
        QString error;
        if (!readMember(archive.get(), index, budget, xml, error))
            return skipped(error);
        if (!xmlText(xml, text))
            return skipped(QStringLiteral("the document's XML is damaged"));
        text += u' ';
        if (text.size() > maxTextChars())
            break;
    }
    return withText(std::move(text));
}

void ignorePopplerMessage(const std::string &, void *) {}

Extraction pdfDocument(const QString &path, qint64 size)
{
    if (size > maxPdfBytes())
        return skipped(
            QStringLiteral("the PDF is larger than %1 MiB").arg(maxPdfBytes() / (1024 * 1024)));
    static std::once_flag quiet;
    // The handler belongs to the whole process and extractions may run on several threads, so it
    // is set exactly once, before the first document is loaded.
    std::call_once(quiet, [] { poppler::set_debug_error_function(ignorePopplerMessage, nullptr); });
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!document)
        return skipped(QStringLiteral("the PDF is damaged or encrypted"));
    if (document->is_locked())
        return skipped(QStringLiteral("the PDF is encrypted"));
    QString text;
    const int pages = document->pages();
    // The limit is checked between pages, so the text can exceed it by one page until withText
    // cuts it. A page that cannot be created is left out without failing the document.
    for (int i = 0; i < pages && text.size() <= maxTextChars(); ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page)
            continue;
        const poppler::byte_array utf8 = page->text().to_utf8();
        text += QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        text += u' ';
    }
    return withText(std::move(text));
}

} // namespace

Extraction extractText(const QString &path, const QString &ext)
{
    QFile file(path);
    if (!file.exists())
        return skipped(QStringLiteral("the stored copy is missing"));
    if (!file.open(QIODevice::ReadOnly))
        return skipped(
            QStringLiteral("the stored copy cannot be read (%1)").arg(file.errorString()));
    const qint64 size = file.size();
    // peek() leaves the read position at 0, so the plain text read below still gets these first
    // bytes, a byte-order mark included.
    const QByteArray head = file.peek(8);
    // A file named pdf is tried as a PDF even without the signature at its very start, unless it
    // begins like a zip archive. A PDF under another extension is recognised by its content.
    if (head.startsWith("%PDF-") || (isOneOf(ext, {"pdf"}) && !head.startsWith("PK"))) {
        file.close();
        return pdfDocument(path, size);
    }
    // The extension is enough to get here, so that a damaged docx is reported as skipped instead
    // of passing for a file without text.
    if (head.startsWith("PK\x03\x04") ||
        isOneOf(ext, {"odt", "ods", "odp", "odg", "docx", "xlsx", "pptx"})) {
        file.close();
        bool isDocument = false;
        Extraction e = zipDocument(path, ext, isDocument);
        if (e.outcome == Outcome::Skipped && !isDocument)
            return {}; // some other archive the program does not read
        return e;
    }
    const bool html = isOneOf(ext, {"htm", "html", "xhtml", "xml", "mht"});
    const bool plain =
        isOneOf(ext, {"txt", "text", "md", "csv", "tsv", "log", "ini", "conf", "json", "tex", "rst",
                      "org", "srt", "c", "cpp", "h", "py", "sh"});
    if (!html && !plain)
        return {};
    const QByteArray bytes = file.read(maxReadBytes());
    // read() gives an empty array both on failure and for an empty file; the size tells them
    // apart. An empty file goes on and yields empty text.
    if (bytes.isEmpty() && size > 0)
        return skipped(
            QStringLiteral("the stored copy cannot be read (%1)").arg(file.errorString()));
    const QString text = decodeText(bytes);
    return withText(html ? htmlText(text) : text);
}

} // namespace zelvik::fulltext
