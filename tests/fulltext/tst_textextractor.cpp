// Text extraction from stored copies made by the test: plain text in several encodings, HTML,
// a hand-made PDF, ODF and OOXML archives; and bad input: encrypted and damaged PDFs, a sparse
// 2 GB file, a zip bomb named like a document, a missing file.
#include "FullTextFixtures.h"
#include "TestMain.h"
#include "fulltext/TextExtractor.h"
#include "store/engine/ContentMatch.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace zelvik;
using fulltext::Outcome;

// Lets Outcome travel in a QVariant, which addColumn and QFETCH below rely on. The macro
// specializes a Qt template, so it stands at global scope, outside the namespaces, and before the
// first use of the type.
Q_DECLARE_METATYPE(zelvik::fulltext::Outcome)

namespace {

QByteArray utf16WithBom(const QString &text)
{
    // WriteBom puts the bytes FF FE ahead of the text. The return converts the encoder's result to
    // a QByteArray at once, while the encoder it depends on still lives.
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// Builds the main part of a DOCX with the text cut after its third character into two runs of one
// paragraph, then a second paragraph. "WordSplit" becomes "Wor" and "dSplit", so a reader that
// puts a space between runs would fail the row that expects "wordsplit second". The text goes in
// without escaping, so it must hold no "&" or "<".
QByteArray docx(const QString &text)
{
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
           "wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>" +
           text.left(3).toUtf8() + "</w:t></w:r><w:r><w:t>" + text.mid(3).toUtf8() +
           "</w:t></w:r></w:p><w:p><w:r><w:t>second</w:t></w:r></w:p></w:body></w:document>";
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table of rows over
// which the slot of the same name is run. Each test works in its own temporary folder, so no test
// depends on the files or order of another.
class TestTextExtractor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each kind of file gives its text (folded as the index keeps it), or none, or is skipped
    // with its reason.
    void formats_data()
    {
        // The order of the columns is the order in which each row below streams its values, with
        // the same types. A changed column needs every row changed with it.
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QByteArray>("bytes"); // empty: the test writes an archive by `ext`
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("contains"); // in the folded text, or in the reason

        // The expected text shows the folding: case and accents go and the line break counts as a
        // space, but "æ" and "ø" stay, being letters of their own and not a base letter with an
        // accent.
        QTest::newRow("utf-8 text with accents")
            << "txt" << QStringLiteral("Ça ira, café crème\nnaïve Ærø").toUtf8() << Outcome::Text
            << "ca ira, cafe creme naive ærø";
        // The byte E9 followed by "s" is not valid UTF-8, so this row passes only if such bytes
        // are then read in a single-byte encoding, where E9 is "é".
        QTest::newRow("latin-1 text")
            << "txt" << QByteArray("r\xe9sum\xe9 final") << Outcome::Text << "resume final";
        QTest::newRow("utf-16 with a byte-order mark")
            << "txt" << utf16WithBom(QStringLiteral("Ελληνικά κείμενα")) << Outcome::Text
            << "ελληνικα κειμενα";
        // The expected text runs across the end of a paragraph, which must part "chips" from
        // "caf". The named entity gives "é", folded to "e", and the numeric one gives "!".
        QTest::newRow("html: tags, entities, no script or style")
            << "html"
            << QByteArray("<html><head><style>p{color:red}</style><script>var hidden=1;</script>"
                          "</head><body><p>Fish &amp; chips</p><p>caf&eacute;&#33;</p>"
                          "<!-- comment text --></body></html>")
            << Outcome::Text << "fish & chips cafe!";
        QTest::newRow("pdf") << "pdf" << test::minimalPdf(QStringLiteral("Quarterly Budget Report"))
                             << Outcome::Text << "quarterly budget report";
        // The extension says nothing about a PDF here, so only the content can lead to the right
        // reader.
        QTest::newRow("pdf under another extension")
            << "bin" << test::minimalPdf(QStringLiteral("Found by content")) << Outcome::Text
            << "found by content";
        // Empty bytes make formats() write a real archive with two paragraphs. The expected text
        // crosses from the first to the second, so they must be parted by white space.
        QTest::newRow("odt") << "odt" << QByteArray() << Outcome::Text << "erste zeile zweite";
        QTest::newRow("docx: runs join, paragraphs part")
            << "docx" << QByteArray() << Outcome::Text << "wordsplit second";
        QTest::newRow("picture: no text")
            << "jpg" << QByteArray("\xff\xd8\xff\xe0 JFIF") << Outcome::NoText << "";
        // formats() packs a notes.txt with readable words into this archive. They must not come
        // out: an archive that is no document counts as having no text, which is not an error.
        QTest::newRow("plain zip archive: no text")
            << "zip" << QByteArray() << Outcome::NoText << "";
        QTest::newRow("encrypted pdf") << "pdf" << test::minimalPdf(QStringLiteral("secret"), true)
                                       << Outcome::Skipped << "encrypted";
        QTest::newRow("damaged pdf") << "pdf" << QByteArray("%PDF-1.4\n\x01\x02 not a pdf at all")
                                     << Outcome::Skipped << "damaged";
        // Sixty bytes keep the PDF header but lose the end of the file, where a reader looks for
        // the cross-reference table.
        QTest::newRow("truncated pdf")
            << "pdf" << test::minimalPdf(QStringLiteral("cut short")).left(60) << Outcome::Skipped
            << "damaged";
        // These bytes start with the ZIP signature but no archive follows. As they are not empty,
        // formats() writes them as they stand instead of building an ODT.
        QTest::newRow("odt that is no archive")
            << "odt" << QByteArray("PK\x03\x04 broken") << Outcome::Skipped << "cannot be read";
    }
    void formats()
    {
        QFETCH(QString, ext);
        QFETCH(QByteArray, bytes);
        QFETCH(Outcome, outcome);
        QFETCH(QString, contains);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("100.") + ext);
        // Both the good and the broken ODT row have this extension, so the empty bytes tell them
        // apart. The DOCX and ZIP branches need no such test, since their rows have no bytes of
        // their own.
        if (ext == u"odt" && bytes.isEmpty()) {
            QVERIFY(
                test::writeOdt(path, {QStringLiteral("Erste Zeile"), QStringLiteral("zweite")}));
        } else if (ext == u"docx") {
            QVERIFY(test::writeZip(
                path, {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                       {QStringLiteral("word/document.xml"), docx(QStringLiteral("WordSplit"))}}));
        } else if (ext == u"zip") {
            QVERIFY(test::writeZip(path, {{QStringLiteral("notes.txt"), "plain words"}}));
        } else {
            // The file is closed, and its buffer written out, when it goes out of scope at the end
            // of this branch, before the extractor opens the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const fulltext::Extraction e = fulltext::extractText(path, ext);
        QCOMPARE(e.outcome, outcome);
        if (outcome == Outcome::Text) {
            // The row's text is compared after folding, so a new row must give its expected text
            // already folded: lower case, no accents, single spaces.
            const QString folded = db::foldContentText(e.text);
            QVERIFY2(folded.contains(contains), qPrintable(e.text));
            // Markup, scripts, styles and comments are no text.
            for (const char *markup : {"<", "hidden", "color", "comment", "office:", "w:t"})
                QVERIFY2(!folded.contains(QLatin1String(markup)), markup);
        } else if (outcome == Outcome::Skipped)
            QVERIFY2(e.reason.contains(contains), qPrintable(e.reason));
        else
            QVERIFY(e.text.isEmpty());
    }

    // A 2 GB file (sparse) is read only up to the bound: its beginning is indexed, the text kept
    // stays within its bound; a PDF that large is skipped unread.
    void hugeFilesAreBounded_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("text") << "txt" << Outcome::Text;
        QTest::newRow("pdf") << "pdf" << Outcome::Skipped;
    }
    void hugeFilesAreBounded()
    {
        QFETCH(QString, ext);
        QFETCH(Outcome, outcome);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("7.") + ext);
        {
            // The inner block closes the file before the extractor reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ext == u"pdf" ? QByteArray("%PDF-1.4\n")
                                     : QByteArray("needle at the start "));
            // Growing the file writes no data; the added part reads as zeros and takes almost no
            // disk space where sparse files are supported. The product starts from a qint64
            // because 2147483648 is one more than a 32-bit int can hold.
            QVERIFY(file.resize(qint64(2) * 1024 * 1024 * 1024));
        }
        const fulltext::Extraction e = fulltext::extractText(path, ext);
        QCOMPARE(e.outcome, outcome);
        if (outcome == Outcome::Text) {
            QVERIFY(e.text.startsWith(QStringLiteral("needle at the start")));
            QVERIFY(e.text.size() <= fulltext::maxTextChars());
        } else {
            QVERIFY(e.reason.contains(QStringLiteral("larger than")));
        }
    }

    // A document whose XML unpacks far beyond the bound is skipped; what was unpacked never
    // exceeds the bound (the reading stops there).
    void zipBombIsSkipped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("9.odt"));
        // One MiB more than the bound, all spaces, so it packs very small. The check on the
        // archive's size below proves that the size on disk gives no hint of this, and that only
        // the unpacking can find it.
        const QByteArray huge(fulltext::maxUnpackedBytes() + 1024 * 1024, ' ');
        QVERIFY(test::writeZip(path, {{QStringLiteral("content.xml"), huge}}));
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);
        const fulltext::Extraction e = fulltext::extractText(path, QStringLiteral("odt"));
        QCOMPARE(e.outcome, Outcome::Skipped);
        QVERIFY2(e.reason.contains(QStringLiteral("unpacks to more than")), qPrintable(e.reason));
    }

    // The folder exists but the file was never made. The result must be an ordinary skip, with the
    // reason compared in full and not just searched for a word.
    void missingFileIsSkipped()
    {
        QTemporaryDir dir;
        const fulltext::Extraction e =
            fulltext::extractText(dir.filePath(QStringLiteral("5.txt")), QStringLiteral("txt"));
        QCOMPARE(e.outcome, Outcome::Skipped);
        QCOMPARE(e.reason, QStringLiteral("the stored copy is missing"));
    }
};

ZELVIK_TEST(TestTextExtractor)
#include "tst_textextractor.moc"
