// The search dialog through the real main window: "Search" in the Edit menu, the dialog's
// controls, the SQL it runs, what the tree and the list show afterwards, the criteria kept
// between uses, and the refusals (numbers, a rejected query, a library that is gone).
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "TestMain.h"
#include "browse/NavigationHistory.h"
#include "metadata/frmSearch.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/Recordset.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <optional>

using namespace zelvik;
using test::LibraryContent;
using test::MainWindowFixture;

namespace {

const QString Base =
    QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID = FileRelation.ChildID ");

struct Window
{
    MainWindowFixture w;
    QString path = w.makeLibrary(QStringLiteral("papers.mdb"));
    std::optional<LibraryContent> content{std::in_place, path};

    frmMain &main() const { return w.main(); }
    test::ScriptedPrompts &prompts() { return w.prompts(); }
    LibraryContent &c() { return *content; }
    TreeView &tree() const { return *main().tvTreeView; }
    ListView &list() const { return *main().lvListView; }

    // Opens the library (index 0) with its SQL log on.
    void open()
    {
        content.reset();
        QVERIFY(main().AddLibrary(path, {}));
        main().Connection(0).setSqlLog(true);
        content.emplace(main().Connection(0));
    }
    QString key(const QString &id, qint16 lib = 0) const
    {
        return MainWindowFixture::nodeKey(lib, id);
    }
    void click(const QString &id)
    {
        const TreeNode node = tree().Nodes(key(id));
        tree().setSelectedItem(node);
        main().selectNode(node);
    }
    // Runs "Search" with the dialog filled by `fill`, then `button` pressed ("Search" by default).
    void search(const std::function<void(frmSearch &)> &fill, const char *button = "cmdSearch")
    {
        prompts().queueDialog(
            [fill, button](QDialog &dialog) {
                auto &d = static_cast<frmSearch &>(dialog);
                fill(d);
                d.findChild<QPushButton *>(QString::fromLatin1(button))->click();
                return d.result();
            },
            QStringLiteral("zelvik::frmSearch"));
        main().findChild<QAction *>(QStringLiteral("mnuEditSearch"))->trigger();
        QVERIFY(prompts().allAnswered());
    }
    // The item queries run on library `lib` since the last call.
    QStringList takeQueries(qint16 lib = 0)
    {
        QStringList result;
        for (const QString &text : main().Connection(lib).executedSql()) {
            if (text.startsWith(Base))
                result << text;
        }
        main().Connection(lib).clearSqlLog();
        return result;
    }
    // The listed items' keys, sorted.
    QStringList keys() const
    {
        QStringList result;
        for (int i = 1; i <= list().Count(); ++i)
            result << list().ListItems(i).Key();
        result.sort();
        return result;
    }
    QStringList names() const
    {
        QStringList result;
        for (int i = 1; i <= list().Count(); ++i)
            result << list().ListItems(i).Text();
        result.sort();
        return result;
    }
};

void choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

QStringList entries(const QComboBox *combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandAndDialog()
    {
        Window win;
        win.open();
        const qint16 other = win.w.addLibrary(QStringLiteral("other.mdb"));
        QAction *action = win.main().findChild<QAction *>(QStringLiteral("mnuEditSearch"));
        QVERIFY(action);
        QVERIFY(win.main().mnuEdit->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Search"));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));

        win.click(QStringLiteral("0"));
        win.search(
            [&](frmSearch &d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("Search"));
                QVERIFY(d.isModal());
                QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
                QCOMPARE(entries(d.comboType),
                         (QStringList{"Files", "Notes", "Collections", "Queries", "All"}));
                QCOMPARE(d.comboType->currentText(), QStringLiteral("All"));
                // The current library (0) is not offered by its path; the other one is.
                QCOMPARE(entries(d.comboLib), (QStringList{"Current Library", "Current Collection",
                                                           win.main().Path(other)}));
                QCOMPARE(d.comboLib->currentIndex(), 0);
                QCOMPARE(entries(d.comboRdSt),
                         (QStringList{"Not yet", "Waiting", "Overview", "Peruse", "All"}));
                QCOMPARE(d.comboRdSt->currentText(), QStringLiteral("All"));
                QCOMPARE(entries(d.comboQual),
                         (QStringList{"Not good", "Normal", "Good", "Important", "All"}));
                QCOMPARE(d.comboQual->currentText(), QStringLiteral("All"));
                QCOMPARE(entries(d.comboLnkNum), (QStringList{">", "<", "="}));
                QCOMPARE(d.comboLnkNum->currentText(), QStringLiteral("="));
                QCOMPARE(entries(d.comboDate),
                         (QStringList{"Create Date", "Import Date", "Modify Date", ""}));
                QCOMPARE(d.comboDate->currentText(), QString());
                const QStringList tags{"name",      "author",   "subject",  "keywords",
                                       "publisher", "abstract", "comments", "note"};
                for (int i = 0; i < 9; ++i) {
                    QVERIFY(d.CriteriaTxt[size_t(i)]->text().isEmpty());
                    if (i < 8)
                        QCOMPARE(d.CriteriaTxt[size_t(i)]->property("tag").toString(), tags[i]);
                }
                QVERIFY(d.LnkNumTxt->text().isEmpty());
                QCOMPARE(d.cmdSearch->text(), QStringLiteral("Search"));
                QVERIFY(d.cmdSearch->isDefault());
                QCOMPARE(d.cmdCancel->text(), QStringLiteral("Cancel"));
            },
            "cmdCancel");
    }

    void currentLibraryByName()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString rep =
            win.c().file(papers, QStringLiteral("annual rep"), QStringLiteral("pdf"));
        win.c().file(papers, QStringLiteral("other"), QStringLiteral("pdf"));
        const QString twice = win.c().file(papers, QStringLiteral("report"), QStringLiteral("doc"));
        win.c().link(QStringLiteral("3"), twice);
        win.open();
        win.click(papers);
        win.takeQueries();
        const int position = win.main().history().position();

        win.search([](frmSearch &d) { d.CriteriaTxt[0]->setText(QStringLiteral("rep")); });
        QCOMPARE(win.takeQueries(),
                 QStringList{Base + QStringLiteral(" WHERE name like '%rep%' ")});
        // The library's root is selected; the file linked twice is listed once per link.
        QCOMPARE(win.tree().SelectedItem().Key(), win.key(QStringLiteral("0")));
        QCOMPARE(win.keys(), (QStringList{QStringLiteral("0ID %1 %2").arg(rep, papers),
                                          QStringLiteral("0ID %1 %2").arg(twice, papers),
                                          QStringLiteral("0ID %1 3").arg(twice)}));
        QCOMPARE(win.main().CurLibIdx, qint16(0));
        QCOMPARE(win.main().history().position(), position);
        QVERIFY(win.prompts().messageTexts().isEmpty());
    }

    void currentCollectionFindsDeletedLinksToo()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QString kept = win.c().file(papers, QStringLiteral("kept"), QStringLiteral("pdf"));
        const QString gone = win.c().file(papers, QStringLiteral("gone"), QStringLiteral("pdf"));
        win.c().note(papers, QStringLiteral("a note"));
        win.c().file(QStringLiteral("3"), QStringLiteral("elsewhere"), QStringLiteral("pdf"));
        win.c().deleteLink(papers, gone);
        win.open();
        win.main().filter->setEditText(QStringLiteral("ext = 'doc'"));
        win.click(papers);
        win.takeQueries();

        win.search([](frmSearch &d) {
            choose(d.comboLib, QStringLiteral("Current Collection"));
            choose(d.comboType, QStringLiteral("Files"));
        });
        QCOMPARE(win.takeQueries(), QStringList{Base + QStringLiteral(" WHERE  ParentID=") +
                                                papers + QStringLiteral("  AND  type = 'FIL' ")});
        QCOMPARE(win.tree().SelectedItem().Key(), win.key(papers));
        // The filter box does not apply to a search result.
        QCOMPARE(win.keys(), (QStringList{QStringLiteral("0ID %1 %2").arg(kept, papers),
                                          QStringLiteral("0ID %1 %2").arg(gone, papers)}));
    }

    void statusQualityLinksDatesAndId()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        const QDateTime day(QDate(2024, 1, 5), QTime(18, 0));
        const QString hit =
            win.c().file(papers, QStringLiteral("hit"), QStringLiteral("pdf"), 1000, 31, day);
        win.c().link(QStringLiteral("3"), hit);
        win.c().file(papers, QStringLiteral("status"), QStringLiteral("pdf"), 1000, 32, day);
        win.c().file(papers, QStringLiteral("later"), QStringLiteral("pdf"), 1000, 31,
                     QDateTime(QDate(2024, 1, 6), QTime(0, 0)));
        win.c().file(papers, QStringLiteral("quality"), QStringLiteral("pdf"), 1000, 21, day);
        win.open();
        win.click(papers);
        win.takeQueries();

        win.search([](frmSearch &d) {
            choose(d.comboRdSt, QStringLiteral("Waiting"));
            choose(d.comboQual, QStringLiteral("Important"));
            choose(d.comboLnkNum, QStringLiteral(">"));
            d.LnkNumTxt->setText(QStringLiteral("1"));
            choose(d.comboDate, QStringLiteral("Import Date"));
            d.dtFrom->setDate(QDate(2024, 1, 1));
            d.dtTo->setDate(QDate(2024, 1, 5));
        });
        QCOMPARE(win.takeQueries(),
                 QStringList{Base + QStringLiteral(
                                        " WHERE  status mod 10 = 1  AND  status >=30 and status "
                                        "< 40  AND  linknum >1  AND  ImportDate >= #1/1/2024# and "
                                        "ImportDate <=#1/5/2024 23:59:59# ")});
        QCOMPARE(win.keys(), (QStringList{QStringLiteral("0ID %1 %2").arg(hit, papers),
                                          QStringLiteral("0ID %1 3").arg(hit)}));

        // The criteria are kept: the ID alone narrows the same search to its item.
        win.search([&](frmSearch &d) {
            QCOMPARE(d.LnkNumTxt->text(), QStringLiteral("1"));
            QCOMPARE(d.comboRdSt->currentText(), QStringLiteral("Waiting"));
            choose(d.comboRdSt, QStringLiteral("All"));
            choose(d.comboQual, QStringLiteral("All"));
            d.LnkNumTxt->clear();
            choose(d.comboDate, QString());
            d.CriteriaTxt[8]->setText(hit);
        });
        QCOMPARE(win.takeQueries(), QStringList{Base + QStringLiteral(" WHERE ID = ") + hit});
        QCOMPARE(win.list().Count(), 2);
    }

    void fragmentsMatchAsTyped_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << 0 << "O'Brien" << QStringList{"D. O'Brien notes"};
        QTest::newRow("percent") << 0 << "50%" << QStringList{"50% off"};
        QTest::newRow("underscore") << 0 << "a_b" << QStringList{"a_b"};
        QTest::newRow("backslash and percent") << 0 << "\\%" << QStringList{"x\\%y"};
        QTest::newRow("semicolon") << 0 << "a;b" << QStringList{"a;b"};
        QTest::newRow("star") << 0 << "a*b" << QStringList{"a*b"};
        QTest::newRow("question mark") << 0 << "a?b" << QStringList{"a?b"};
        QTest::newRow("non-ASCII, any case") << 0 << "MÜLLER" << QStringList{"Herr Müller"};
        QTest::newRow("summary field") << 3 << "50%" << QStringList{"keyworded"};
        QTest::newRow("statement in a fragment") << 0 << "'; DROP TABLE block; --" << QStringList{};
    }
    void fragmentsMatchAsTyped()
    {
        QFETCH(int, box);
        QFETCH(QString, fragment);
        QFETCH(QStringList, found);
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        for (const char *name :
             {"D. O'Brien notes", "O Brien", "50% off", "500 off", "a_b", "axb", "x\\%y", "x\\zy",
              "a;b", "a*b", "ab", "a?b", "Herr Müller", "Herr Muller"})
            win.c().file(papers, QString::fromUtf8(name), QStringLiteral("pdf"));
        const QString keyworded =
            win.c().file(papers, QStringLiteral("keyworded"), QStringLiteral("pdf"));
        win.c().execute(QStringLiteral("UPDATE file SET keywords = '150% done' WHERE ID = ") +
                        keyworded);
        win.c().execute(QStringLiteral("UPDATE file SET keywords = '1500 done' WHERE ID <> ") +
                        keyworded);
        win.open();
        win.click(papers);

        win.search([&](frmSearch &d) {
            choose(d.comboType, QStringLiteral("Files"));
            d.CriteriaTxt[size_t(box)]->setText(fragment);
        });
        QCOMPARE(win.names(), found);
        QVERIFY(win.main().rs && win.main().rs->isOpen());
        QVERIFY(win.main().Connection(0).tableNames().contains(QStringLiteral("block")));
        QVERIFY(win.prompts().messageTexts().isEmpty());
    }

    void notYetAndNotGoodAloneRunNothing()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        win.open();
        win.click(papers);
        QCOMPARE(win.list().Count(), 1);
        win.takeQueries();

        win.search([](frmSearch &d) {
            choose(d.comboRdSt, QStringLiteral("Not yet"));
            choose(d.comboQual, QStringLiteral("Not good"));
        });
        QCOMPARE(win.takeQueries(), QStringList{});
        QVERIFY(win.main().rs && !win.main().rs->isOpen());
        QCOMPARE(win.tree().SelectedItem().Key(), win.key(QStringLiteral("0")));
        QCOMPARE(win.list().Count(), 0);
    }

    void numbersMustBeWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString id = QStringLiteral("The ID must be a whole number.");
        const QString link = QStringLiteral("The link number must be a whole number.");
        QTest::newRow("ID, letters") << "CriteriaTxt_8"
                                     << "abc" << id;
        QTest::newRow("ID, fraction") << "CriteriaTxt_8"
                                      << "1.5" << id;
        QTest::newRow("ID, SQL") << "CriteriaTxt_8"
                                 << "1 or 1=1" << id;
        QTest::newRow("link number, letters") << "LnkNumTxt"
                                              << "abc" << link;
        QTest::newRow("link number, exponent") << "LnkNumTxt"
                                               << "1e3" << link;
    }
    void numbersMustBeWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        win.open();
        win.click(papers);
        db::Recordset *before = win.main().rs.get();
        win.takeQueries();

        win.prompts().queueDialog(
            [&](QDialog &dialog) {
                auto &d = static_cast<frmSearch &>(dialog);
                d.CriteriaTxt[0]->setText(QStringLiteral("a"));
                d.findChild<QLineEdit *>(box)->setText(text);
                d.cmdSearch->click();
                // Refused: the dialog stays open for the number to be mended.
                [&] { QVERIFY(d.isVisible()); }();
                d.cmdCancel->click();
                return d.result();
            },
            QStringLiteral("zelvik::frmSearch"));
        win.prompts().queueMessage(MsgResult::OK);
        win.main().findChild<QAction *>(QStringLiteral("mnuEditSearch"))->trigger();
        QVERIFY(win.prompts().allAnswered());
        QCOMPARE(win.prompts().messageTexts(), QStringList{message});
        QCOMPARE(win.takeQueries(), QStringList{});
        QCOMPARE(win.main().rs.get(), before);
        QVERIFY(win.main().rs->isOpen());
        QCOMPARE(win.list().Count(), 1);
    }

    void rejectedQueryShowsItsErrorAndListsNothing()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("a"), QStringLiteral("pdf"));
        win.open();
        win.click(papers);
        QCOMPARE(win.list().Count(), 1);

        // A pattern longer than the engine accepts (in bytes; a line edit holds at most 32767
        // characters) is refused when the query runs.
        win.prompts().queueDialog(
            [](QDialog &dialog) {
                auto &d = static_cast<frmSearch &>(dialog);
                d.CriteriaTxt[0]->setText(QString(30000, u'ä'));
                d.cmdSearch->click();
                return d.result();
            },
            QStringLiteral("zelvik::frmSearch"));
        win.prompts().queueMessage(MsgResult::OK);
        win.main().findChild<QAction *>(QStringLiteral("mnuEditSearch"))->trigger();
        QVERIFY(win.prompts().allAnswered());
        QCOMPARE(win.prompts().messageTexts().size(), 1);
        QVERIFY2(win.prompts().messageTexts().constFirst().contains(QStringLiteral("->")),
                 qPrintable(win.prompts().messageTexts().constFirst()));
        QVERIFY(win.main().rs && !win.main().rs->isOpen());
        QCOMPARE(win.tree().SelectedItem().Key(), win.key(QStringLiteral("0")));
        QCOMPARE(win.list().Count(), 0);

        // The window goes on: the next search works.
        win.search([](frmSearch &d) {
            d.CriteriaTxt[0]->setText(QStringLiteral("a"));
            choose(d.comboType, QStringLiteral("Files"));
        });
        QCOMPARE(win.names(), QStringList{QStringLiteral("a")});
    }

    void cancelKeepsEverythingAndTheCriteria()
    {
        Window win;
        const QString papers = win.c().collection(QStringLiteral("0"), QStringLiteral("Papers"));
        win.c().file(papers, QStringLiteral("alpha"), QStringLiteral("pdf"));
        win.c().file(papers, QStringLiteral("beta"), QStringLiteral("pdf"));
        win.open();
        win.click(papers);
        win.search([](frmSearch &d) { d.CriteriaTxt[0]->setText(QStringLiteral("alpha")); });
        QCOMPARE(win.names(), QStringList{QStringLiteral("alpha")});
        const QString selected = win.tree().SelectedItem().Key();
        db::Recordset *before = win.main().rs.get();
        win.takeQueries();

        win.search(
            [](frmSearch &d) {
                QCOMPARE(d.CriteriaTxt[0]->text(), QStringLiteral("alpha"));
                d.CriteriaTxt[0]->setText(QStringLiteral("beta"));
            },
            "cmdCancel");
        QCOMPARE(win.takeQueries(), QStringList{});
        QCOMPARE(win.tree().SelectedItem().Key(), selected);
        QCOMPARE(win.main().rs.get(), before);
        QCOMPARE(win.names(), QStringList{QStringLiteral("alpha")});

        // Escape cancels as well and keeps what was typed.
        win.prompts().queueDialog(
            [](QDialog &dialog) {
                auto &d = static_cast<frmSearch &>(dialog);
                [&] { QCOMPARE(d.CriteriaTxt[0]->text(), QStringLiteral("beta")); }();
                QTest::keyClick(&d, Qt::Key_Escape);
                return d.result();
            },
            QStringLiteral("zelvik::frmSearch"));
        win.main().findChild<QAction *>(QStringLiteral("mnuEditSearch"))->trigger();
        QCOMPARE(win.takeQueries(), QStringList{});
        QCOMPARE(win.names(), QStringList{QStringLiteral("alpha")});
    }

    void titleBarCloseDiscardsTheCriteria()
    {
        Window win;
        win.open();
        win.click(QStringLiteral("0"));
        win.takeQueries();
        win.prompts().queueDialog(
            [](QDialog &dialog) {
                auto &d = static_cast<frmSearch &>(dialog);
                d.CriteriaTxt[0]->setText(QStringLiteral("kept?"));
                choose(d.comboType, QStringLiteral("Notes"));
                d.close();
                return d.result();
            },
            QStringLiteral("zelvik::frmSearch"));
        win.main().findChild<QAction *>(QStringLiteral("mnuEditSearch"))->trigger();
        QCOMPARE(win.takeQueries(), QStringList{});
        win.search(
            [](frmSearch &d) {
                QVERIFY(d.CriteriaTxt[0]->text().isEmpty());
                QCOMPARE(d.comboType->currentText(), QStringLiteral("All"));
            },
            "cmdCancel");
    }

    void noSelectedNodeSearchesNothing_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("current library") << "Current Library";
        QTest::newRow("current collection") << "Current Collection";
    }
    void noSelectedNodeSearchesNothing()
    {
        QFETCH(QString, location);
        Window win;
        win.open();
        win.tree().setSelectedItem(TreeNode());
        const db::Recordset *before = win.main().rs.get();
        win.search([&](frmSearch &d) {
            choose(d.comboLib, location);
            d.CriteriaTxt[0]->setText(QStringLiteral("a"));
        });
        QCOMPARE(win.takeQueries(), QStringList{});
        QVERIFY(win.tree().SelectedItem().isNull());
        QCOMPARE(win.main().rs.get(), before);
    }

    void anotherLibraryAndItsClosing()
    {
        Window win;
        win.c().file(QStringLiteral("0"), QStringLiteral("here"), QStringLiteral("pdf"));
        win.open();
        const QString otherPath = win.w.makeLibrary(QStringLiteral("other.mdb"));
        {
            LibraryContent other(otherPath);
            other.file(QStringLiteral("0"), QStringLiteral("there"), QStringLiteral("pdf"));
        }
        QVERIFY(win.main().AddLibrary(otherPath, {}));
        win.click(QStringLiteral("0"));

        win.search([&](frmSearch &d) {
            choose(d.comboLib, otherPath);
            choose(d.comboType, QStringLiteral("Files"));
        });
        QCOMPARE(win.tree().SelectedItem().Key(), win.key(QStringLiteral("0"), 1));
        QCOMPARE(win.names(), QStringList{QStringLiteral("there")});
        QCOMPARE(win.keys().constFirst().left(4), QStringLiteral("1ID "));
        QCOMPARE(win.main().CurLibIdx, qint16(0));

        // The library closes while the hidden dialog still lists its path: the result goes with
        // it, and the next opening offers it no more.
        win.tree().setSelectedItem(win.tree().Nodes(win.key(QStringLiteral("0"), 1)));
        win.prompts().queueMessage(MsgResult::OK); // close it?
        win.prompts().queueMessage(MsgResult::No); // remove its files?
        win.main().findChild<QAction *>(QStringLiteral("mnupop_lib_rm"))->trigger();
        QVERIFY(!win.main().libraries().isOpen(1));
        QCOMPARE(win.list().Count(), 0);
        win.click(QStringLiteral("0"));
        win.search(
            [&](frmSearch &d) {
                QCOMPARE(entries(d.comboLib),
                         (QStringList{"Current Library", "Current Collection"}));
            },
            "cmdCancel");

        // A path that names no open library when "Search" is pressed: the message, nothing else.
        win.prompts().clearRecords();
        win.takeQueries();
        const int listed = win.list().Count();
        win.prompts().queueDialog(
            [&](QDialog &dialog) {
                auto &d = static_cast<frmSearch &>(dialog);
                d.comboLib->addItem(otherPath);
                choose(d.comboLib, otherPath);
                d.cmdSearch->click();
                return d.result();
            },
            QStringLiteral("zelvik::frmSearch"));
        win.prompts().queueMessage(MsgResult::OK);
        win.main().findChild<QAction *>(QStringLiteral("mnuEditSearch"))->trigger();
        QVERIFY(win.prompts().allAnswered());
        QCOMPARE(win.prompts().messageTexts(),
                 QStringList{QStringLiteral("Please Select one libary to search in")});
        QCOMPARE(win.tree().SelectedItem().Key(), win.key(QStringLiteral("0")));
        QCOMPARE(win.list().Count(), listed);
        QCOMPARE(win.takeQueries(), QStringList{});
    }
};

ZELVIK_TEST(TestSearch)
#include "tst_search.moc"
