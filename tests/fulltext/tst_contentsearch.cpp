// Content('fragment') in conditions: the translation into the index's query, run on a real
// library whose index holds texts in several languages and scripts, as saved-query criteria and
// the search dialog run it.
#include "LibraryContent.h"
#include "TestLibrary.h"
#include "TestMain.h"
#include "browse/ItemQuery.h"
#include "fulltext/FullTextIndex.h"
#include "metadata/SearchCondition.h"
#include "store/engine/Connection.h"
#include "store/engine/ContentMatch.h"
#include "store/engine/DbError.h"
#include "store/engine/JetSql.h"
#include "store/engine/Recordset.h"

#include <QtTest>
#include <sqlite3.h>

using namespace zelvik;

namespace {

// Names of the items a condition lists, sorted.
QStringList listed(db::Connection &connection, const QString &condition)
{
    // The condition goes into the SQL as it is. An error in it leaves this function as a DbError,
    // which rejected() relies on.
    db::Recordset rs;
    rs.open(QLatin1String(ItemQueryBase) + QStringLiteral("WHERE ") + condition, connection,
            db::CursorType::ForwardOnly, db::LockType::ReadOnly);
    QStringList names;
    for (; !rs.isEOF(); rs.moveNext())
        names << rs.value(QStringLiteral("name")).toString();
    // Sorted so that expected lists do not depend on the order of rows; they must therefore be
    // written in alphabetical order.
    names.sort();
    return names;
}

} // namespace

// All tests share one library, filled once in initTestCase() and only read afterwards, so their
// order does not matter.
class TestContentSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestLibrary> m_lib;

private Q_SLOTS:
    void initTestCase()
    {
        m_lib = std::make_unique<test::TestLibrary>();
        QVERIFY(m_lib->isValid());
        db::Connection &c = m_lib->connection();
        // A new library has no index tables, so they must exist before the inserts below.
        QCOMPARE(fulltext::ensureIndexTables(c.handle()), SQLITE_OK);
        test::LibraryContent content(c);
        const QList<QPair<QString, QString>> texts = {
            {QStringLiteral("english"), QStringLiteral("The quarterly REPORT of the\nbudget")},
            {QStringLiteral("french"), QStringLiteral("Le café de la gare, très élégant")},
            {QStringLiteral("german"), QStringLiteral("Größenordnung der Übersetzung")},
            {QStringLiteral("russian"), QStringLiteral("Отчёт о бюджете за квартал")},
            {QStringLiteral("japanese"), QStringLiteral("四半期の予算報告書です")},
            {QStringLiteral("quotes"), QStringLiteral("He said \"stop\" and it's done")},
        };
        for (const auto &[name, text] : texts) {
            const QString id = content.file(QStringLiteral("0"), name, QStringLiteral("txt"));
            // The rowid is the item's ID, which ties a text to its file row. The body is folded
            // before it is stored, so a fragment can match whatever case or accents the original
            // text had.
            c.execute(QStringLiteral("INSERT INTO FullText (rowid, body) VALUES (") + id +
                      QStringLiteral(", ") + db::jetTextLiteral(db::foldContentText(text)) + u')');
            c.execute(QStringLiteral("INSERT INTO FullTextState (ID, outcome) VALUES (") + id +
                      QStringLiteral(", 0)"));
        }
        // A file without indexed text is never found by content.
        content.file(QStringLiteral("0"), QStringLiteral("unindexed"), QStringLiteral("jpg"));
    }
    void cleanupTestCase() { m_lib.reset(); }

    void fragments_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("names");
        // Reads the literals as UTF-8.
        const auto names = [](std::initializer_list<const char *> list) {
            QStringList out;
            for (const char *n : list)
                out << QString::fromUtf8(n);
            return out;
        };
        // The fragment lies in the middle of "quarterly"; matches need not start or end at a word.
        QTest::newRow("inside a word") << "Content('arterl')" << names({"english"});
        QTest::newRow("case ignored") << "Content('Report')" << names({"english"});
        // The stored text has a line break between "the" and "budget", where the fragment has a
        // blank. The lower-case function name is accepted too.
        QTest::newRow("line break is a blank") << "content('of the budget')" << names({"english"});
        QTest::newRow("accent typed, none stored") << "Content('Élégant')" << names({"french"});
        QTest::newRow("no accent typed, stored with one")
            << "Content('cafe de')" << names({"french"});
        // Typing "ss" for "ß" and "o" for "ö" finds "Größenordnung", as does the exact spelling.
        QTest::newRow("umlaut") << "Content('grossen') OR Content('größen')" << names({"german"});
        QTest::newRow("cyrillic, ё as е") << "Content('отчет')" << names({"russian"});
        QTest::newRow("japanese, no blanks") << "Content('予算報告')" << names({"japanese"});
        QTest::newRow("two characters read every text") << "Content('ca')" << names({"french"});
        // A fragment this short still works, and "ё" is found although the text is stored folded.
        QTest::newRow("one character") << "Content('ё')" << names({"russian"});
        QTest::newRow("double quotes stand for themselves")
            << "Content('\"stop\"')" << names({"quotes"});
        QTest::newRow("single quote doubled") << "Content('it''s')" << names({"quotes"});
        QTest::newRow("Jet double-quoted literal") << "Content(\"budget\")" << names({"english"});
        // As a wildcard, "re%rt" would match "REPORT" with "po" in the gap. Taken literally it
        // occurs in no text, so the list is empty.
        QTest::newRow("wildcards are plain text") << "Content('re%rt')" << QStringList();
        QTest::newRow("not found") << "Content('zebra')" << QStringList();
        // NOT takes out "english", the only text with "budget". The file without indexed text
        // would pass the NOT, and it is the ext condition that keeps it out, as it is a jpg.
        QTest::newRow("with other conditions")
            << "type = 'FIL' AND NOT Content('budget') AND ext = 'txt'"
            << names({"french", "german", "japanese", "quotes", "russian"});
        // An empty fragment matches every text in the index, but the file without one still stays
        // out.
        QTest::newRow("empty: every indexed item")
            << "Content('')"
            << names({"english", "french", "german", "japanese", "quotes", "russian"});
    }
    void fragments()
    {
        QFETCH(QString, condition);
        QFETCH(QStringList, names);
        QCOMPARE(listed(m_lib->connection(), condition), names);
    }

    // The search dialog's condition with a content fragment runs as the criteria do.
    void searchConditionRuns()
    {
        metadata::SearchCriteria criteria;
        criteria.type = QStringLiteral("Files");
        criteria.content = QStringLiteral("très 'élé");
        const QString condition = metadata::searchCondition({}, criteria);
        // The single quote is doubled inside the literal. The blanks are part of the comparison,
        // so changing how the pieces are joined breaks this line even if the SQL means the same.
        QCOMPARE(condition, QStringLiteral(" type = 'FIL'  AND  Content('très ''élé') "));
        // Run without the quote, since no text contains "très 'élé". The fragment spans two words
        // of "très élégant".
        criteria.content = QStringLiteral("très élé");
        QCOMPARE(listed(m_lib->connection(), metadata::searchCondition({}, criteria)),
                 QStringList{QStringLiteral("french")});
        // Blanks alone must add no content condition at all; an empty Content('') would restrict
        // the result to indexed items.
        criteria.content = QStringLiteral("   ");
        QVERIFY(!metadata::searchCondition({}, criteria).contains(QStringLiteral("Content")));
    }

    // A library without the index rejects the condition as any bad condition is rejected; an
    // argument that is no text literal is not translated.
    void rejected_data()
    {
        // Chooses between the shared library, which has the index, and a new one that never got
        // the index tables.
        QTest::addColumn<bool>("withIndex");
        QTest::addColumn<QString>("condition");
        QTest::newRow("no index yet") << false << "Content('report')";
        QTest::newRow("not a literal") << true << "Content(name)";
    }
    void rejected()
    {
        QFETCH(bool, withIndex);
        QFETCH(QString, condition);
        // Has its own file name and is not passed to ensureIndexTables(), so a Content condition
        // has no index to run against.
        test::TestLibrary fresh(QStringLiteral("fresh.mdb"));
        db::Connection &c = withIndex ? m_lib->connection() : fresh.connection();
        // Covers opening and reading alike, since listed() does both.
        QVERIFY_THROWS_EXCEPTION(db::DbError, listed(c, condition));
    }
};

ZELVIK_TEST(TestContentSearch)
#include "tst_contentsearch.moc"
