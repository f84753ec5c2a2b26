/*
 * Tests the prompt service from two sides: the scripted prompts that answer from a queue, and the
 * Qt prompts that turn requests into message boxes and file filters. A ScriptedPrompts makes
 * itself the current Prompts instance while it lives, so code that asks through Prompts reaches it
 * without being handed it. A test queues answers, triggers the prompts in the same order and then
 * reads the records. A wrong script must fail the running test, so those cases run in a child
 * process of this same program, whose output TestScriptedPrompts searches. The Qt side is checked
 * without entering a modal loop.
 */
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "shell/services/QtPrompts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

using namespace zelvik;
using zelvik::test::PromptRecord;
using zelvik::test::ScriptedPrompts;

namespace {

// Set by the parent test and looked up in init(). Its presence alone counts; the value is not
// read.
const char *const kChildVariable = "ZELVIK_EXPECT_PROMPT_FAILURES";

} // namespace

// Each function here must fail: TestScriptedPrompts runs them in a child process and reads the
// failures. Run without that process's variable, they skip, so a run of every class passes.
class ScriptedPromptsFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function, and a skip here keeps that function from
    // running, so the one check covers the whole class.
    void init()
    {
        if (!qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("run by TestScriptedPrompts in a child process");
    }
    // With nothing queued the prompt must record a failure and still return, here with Cancel. The
    // printed line lets the parent process check the returned value.
    void unscriptedMessage()
    {
        ScriptedPrompts prompts;
        const MsgResult r = Prompts::msgBox(QStringLiteral("Delete it?"), MsgButtons::YesNoCancel,
                                            QStringLiteral("Confirm"));
        // Without noquote() the QString would be printed in quotation marks and the parent's
        // search for "returned Cancel" would miss it.
        qInfo().noquote() << "returned" << zelvik::test::resultText(r);
    }
    void unscriptedInput()
    {
        ScriptedPrompts prompts;
        // The default text "x" must not come back: an unscripted input acts as if it had been
        // cancelled and gives an empty string.
        const QString r =
            Prompts::instance().input(QStringLiteral("Name:"), {}, QStringLiteral("x"));
        // An empty result would leave nothing to search for in the output, so it is spelled out as
        // a word.
        qInfo().noquote() << "returned" << (r.isEmpty() ? QStringLiteral("empty") : r);
    }
    void answerOfAnotherKind()
    {
        ScriptedPrompts prompts;
        // The queued answer is of the wrong kind for the message box that follows. It is not used
        // up, so pending() still reports 1 afterwards, and the box returns No.
        prompts.queueInput(QStringLiteral("name"));
        const MsgResult r = Prompts::msgBox(QStringLiteral("Sure?"), MsgButtons::YesNo);
        qInfo().noquote() << "returned" << zelvik::test::resultText(r) << "pending"
                          << prompts.pending();
    }
    void answerThatIsNoButtonOfTheBox()
    {
        ScriptedPrompts prompts;
        // A message box asked for without a button set has just OK, so Yes can't be an answer to
        // it; the call returns OK instead.
        prompts.queueMessage(MsgResult::Yes);
        const MsgResult r = Prompts::msgBox(QStringLiteral("Done"));
        qInfo().noquote() << "returned" << zelvik::test::resultText(r);
    }
    void severalPathsForASingleFileDialog()
    {
        ScriptedPrompts prompts;
        // Two paths can't come from a dialog that picks a single file. The result is an empty
        // list, not the first of the two paths.
        prompts.queueOpenFiles({QStringLiteral("/a"), QStringLiteral("/b")});
        const QStringList r =
            Prompts::instance().openFiles(QStringLiteral("Open"), {}, {}, /*multiple=*/false);
        qInfo().noquote() << "returned" << r.size() << "paths";
    }
    void dialogOfAnotherClass()
    {
        ScriptedPrompts prompts;
        // Shows whether the actor ran. It must stay false, because a script written for one dialog
        // should not operate the widgets of another.
        bool acted = false;
        prompts.queueDialog(
            [&](QDialog &) {
                acted = true;
                return int(QDialog::Accepted);
            },
            QStringLiteral("frmSelGp"));
        QDialog dialog;
        // The mismatch gives 0, which is QDialog::Rejected, so the caller goes on as if the dialog
        // had been cancelled.
        const int r = Prompts::instance().showModal(dialog);
        qInfo().noquote() << "returned" << r << (acted ? "acted" : "not acted");
    }
};
ZELVIK_TEST(ScriptedPromptsFailures)

class TestScriptedPrompts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The answers of all kinds share one queue, so they have to be queued in the order in which
    // the prompts below come. Each call must get its own answer and leave one record of what it
    // was asked.
    void answersInOrderAndRecordsEveryPrompt()
    {
        ScriptedPrompts prompts;
        QCOMPARE(&Prompts::instance(), &prompts);
        prompts.queueMessage(MsgResult::No);
        prompts.queueInput(QStringLiteral("Papers"));
        prompts.queueOpenFiles({QStringLiteral("/d/a.pdf"), QStringLiteral("/d/b.pdf")});
        prompts.queueSaveFile(QStringLiteral("/d/new.mdb"));
        prompts.queueFont(FontChoice{QStringLiteral("Arial"), 9.75, true});
        prompts.queueFolder(QStringLiteral("/out"));

        Prompts &p = Prompts::instance();
        QCOMPARE(
            Prompts::msgBox(QStringLiteral("Delete?"), MsgButtons::YesNo, {}, MsgIcon::Question, 2),
            MsgResult::No);
        QCOMPARE(p.input(QStringLiteral("Name:"), QStringLiteral("New"), QStringLiteral("lib")),
                 QStringLiteral("Papers"));
        QCOMPARE(p.openFiles(QStringLiteral("file select"),
                             QStringLiteral("pdf files(*.pdf)|*.pdf"), QStringLiteral("/home"),
                             true),
                 QStringList({QStringLiteral("/d/a.pdf"), QStringLiteral("/d/b.pdf")}));
        QCOMPARE(p.saveFile(QStringLiteral("Open"), QStringLiteral("Library (*.mdb)|*.mdb"), {},
                            QStringLiteral("papers.mdb")),
                 QStringLiteral("/d/new.mdb"));
        const std::optional<FontChoice> font = p.chooseFont({QStringLiteral("Sans"), 10, false});
        QVERIFY(font);
        QCOMPARE(font->name, QStringLiteral("Arial"));
        QCOMPARE(font->size, 9.75);
        QVERIFY(font->bold);
        QCOMPARE(p.browseFolder(QStringLiteral("Export to"), QStringLiteral("/tmp")),
                 QStringLiteral("/out"));
        // Guards against leftovers: an answer still in the queue would mean that an expected
        // prompt did not come.
        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.failures().isEmpty());

        const QList<PromptRecord> &r = prompts.records();
        QCOMPARE(r.size(), 6);
        QStringList kinds;
        for (const PromptRecord &record : r)
            kinds << record.kind;
        // The records keep the order of the calls, which the indexes used below rely on.
        QCOMPARE(kinds,
                 QStringList({"message", "input", "openFiles", "saveFile", "font", "folder"}));
        QCOMPARE(r[0].text, QStringLiteral("Delete?"));
        QCOMPARE(r[0].title, QString()); // as passed; the real box shows the program's name
        QCOMPARE(r[0].buttons, MsgButtons::YesNo);
        QCOMPARE(r[0].icon, MsgIcon::Question);
        QCOMPARE(r[0].defaultButton, 2);
        QCOMPARE(r[1].text, QStringLiteral("Name:"));
        QCOMPARE(r[1].title, QStringLiteral("New"));
        QCOMPARE(r[1].defaultText, QStringLiteral("lib"));
        QCOMPARE(r[2].filter, QStringLiteral("pdf files(*.pdf)|*.pdf"));
        QCOMPARE(r[2].folder, QStringLiteral("/home"));
        QVERIFY(r[2].multiple);
        QCOMPARE(r[3].defaultText, QStringLiteral("papers.mdb"));
        // The record holds the font that was offered to the dialog, "Sans", and not the chosen
        // "Arial".
        QCOMPARE(r[4].font.name, QStringLiteral("Sans"));
        QCOMPARE(r[5].title, QStringLiteral("Export to"));
        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("Delete?")});
    }

    // Each kind has its own form of Cancel: an empty string for the input, an empty list for the
    // files and no value for the font. These are valid scripted answers and count as answered.
    void cancellingAnswers()
    {
        ScriptedPrompts prompts;
        prompts.queueInput({});
        prompts.queueOpenFiles({});
        prompts.queueFont(std::nullopt);
        Prompts &p = Prompts::instance();
        // The default text is offered to the user but does not come back on Cancel.
        QCOMPARE(p.input(QStringLiteral("Name:"), {}, QStringLiteral("typed")), QString());
        QCOMPARE(p.openFiles({}, {}, {}, false), QStringList());
        QVERIFY(!p.chooseFont({}));
        QVERIFY(prompts.allAnswered());
    }

    void dialogActorDrivesRealWidgetsAndNestedPromptsWithoutBlocking()
    {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("New Library"));
        auto *name = new QLineEdit(&dialog);
        name->setObjectName(QStringLiteral("Text1"));
        auto *buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        // The dialog's own check: with an empty name it asks a question and stays open, so a
        // single showModal leads to a nested prompt while the actor is still at work.
        connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
            if (name->text().isEmpty())
                Prompts::msgBox(QStringLiteral("Name can't be empty!"));
            else
                dialog.accept();
        });

        ScriptedPrompts prompts;
        bool visibleWhileActing = false;
        // The dialog's answer is taken from the queue before its actor runs, so the message queued
        // after it is next in line when the first click brings up the nested box.
        prompts.queueDialog(
            [&](QDialog &d) {
                // Read while the actor runs, since by the time showModal returns the dialog is
                // closed again.
                visibleWhileActing = d.isVisible();
                QPushButton *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                ok->click(); // empty name: the dialog asks, and stays open
                QTest::keyClicks(d.findChild<QLineEdit *>(QStringLiteral("Text1")),
                                 QStringLiteral("Papers"));
                ok->click();
                // After the second click accept() has set the result to Accepted. Returning it
                // hands showModal the outcome the real button produced instead of a made-up one.
                return d.result();
            },
            QStringLiteral("QDialog"));
        prompts.queueMessage(MsgResult::OK);

        QCOMPARE(Prompts::instance().showModal(dialog), int(QDialog::Accepted));
        QVERIFY(visibleWhileActing);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(name->text(), QStringLiteral("Papers"));
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.records().size(), 2);
        // The dialog is recorded before the message it causes, because its record is made before
        // the actor runs.
        QCOMPARE(prompts.records()[0].kind, QStringLiteral("dialog"));
        QCOMPARE(prompts.records()[0].dialogClass, QStringLiteral("QDialog"));
        QCOMPARE(prompts.records()[0].title, QStringLiteral("New Library"));
        QCOMPARE(prompts.messageTexts(), QStringList{QStringLiteral("Name can't be empty!")});
    }

    void installsItselfAndRestoresThePrevious()
    {
        // setInstance returns the instance it replaces, so putting in null and setting the old one
        // straight back reads the current instance without changing it.
        Prompts *const before = Prompts::setInstance(nullptr);
        Prompts::setInstance(before);
        {
            ScriptedPrompts outer;
            {
                ScriptedPrompts inner;
                QCOMPARE(&Prompts::instance(), &inner);
            }
            // The inner object has gone out of scope and must have put back the outer one, not the
            // instance from before both.
            QCOMPARE(&Prompts::instance(), &outer);
        }
        // Setting the same pointer again changes nothing, but its return value tells which
        // instance was current after both objects were destroyed.
        QCOMPARE(Prompts::setInstance(before), before);
    }

    void unscriptedOrMismatchedPromptFailsTheTest_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("returned");
        // The fallbacks follow what closing the box unanswered would give: Cancel for Yes, No and
        // Cancel, No for Yes and No, and OK for a single OK.
        QTest::newRow("unscripted message")
            << "unscriptedMessage"
            << "unscripted prompt: message \"Delete it?\" (title \"Confirm\")"
            << "returned Cancel";
        QTest::newRow("unscripted input") << "unscriptedInput"
                                          << "unscripted prompt: input \"Name:\""
                                          << "returned empty";
        QTest::newRow("answer of another kind")
            << "answerOfAnotherKind"
            << "prompt message \"Sure?\" came, but the next scripted answer is of kind input"
            << "returned No pending 1";
        QTest::newRow("answer that is no button")
            << "answerThatIsNoButtonOfTheBox"
            << "scripted answer Yes is not a button of message \"Done\" (OK)"
            << "returned OK";
        QTest::newRow("several paths, single file")
            << "severalPathsForASingleFileDialog"
            << "2 paths scripted for the single-file dialog openFiles (title \"Open\")"
            << "returned 0 paths";
        QTest::newRow("dialog of another class") << "dialogOfAnotherClass"
                                                 << "prompt dialog of class QDialog came, but the "
                                                    "script expected a dialog of class frmSelGp"
                                                 << "returned 0 not acted";
    }
    // Runs one function of ScriptedPromptsFailures in a child process and expects it to fail,
    // since a failure recorded in this process would fail this test too. The output must hold both
    // the failure text and the value that the prompt returned.
    void unscriptedOrMismatchedPromptFailsTheTest()
    {
        QFETCH(QString, function);
        QFETCH(QString, failure);
        QFETCH(QString, returned);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Merging the channels lets one read collect everything, whichever stream a test message
        // or a sanitizer report went to.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same executable; its arguments pick the class first and then the
        // single function to run.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("ScriptedPromptsFailures"), function});
        // -1 waits without a time limit, so a slow run under a sanitizer is not cut off.
        QVERIFY(child.waitForFinished(-1));
        const QString out = QString::fromUtf8(child.readAll());
        // Qt Test counts failures in its exit code, so 1 means exactly one. A skipped function
        // would give 0, and a crash would not be a normal exit.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1,
                 qPrintable(out));
        // The child's exit code is 1 by design, so its sanitizer reports are looked for here.
        QVERIFY2(!out.contains(QStringLiteral("Sanitizer")) &&
                     !out.contains(QStringLiteral("runtime error:")),
                 qPrintable(out));
        const QString where = QStringLiteral("ScriptedPromptsFailures::") + function + "() ";
        // The failure text has to follow the function's name directly, as in
        // "ScriptedPromptsFailures::unscriptedInput() unscripted prompt: ...", so a failure from
        // another cause does not match.
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : ") + where + failure), qPrintable(out));
        // The second line proves that the function went on after the recorded failure and got the
        // fallback value.
        QVERIFY2(out.contains(QStringLiteral("QINFO  : ") + where + returned), qPrintable(out));
    }
};
ZELVIK_TEST(TestScriptedPrompts)

class TestQtPrompts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The input is a list of descriptions and patterns in turn, split by "|"; Qt wants one entry
    // per pair, with the patterns in parentheses and ";;" between entries.
    void filterBecomesQtsForm_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // The pattern inside the description is dropped and the given one is appended, so it does
        // not show twice. "*.*" becomes "*", because the former would match only names with a dot.
        QTest::newRow("patterns already in the description")
            << "pdf files(*.pdf)|*.pdf|All Files(*.*)|*.*"
            << "pdf files (*.pdf);;All Files (*)";
        QTest::newRow("one entry") << "Library (*.mdb)|*.mdb"
                                   << "Library (*.mdb)";
        // Qt separates the patterns of one entry by spaces, so the semicolon is replaced.
        QTest::newRow("several patterns") << "Documents|*.doc;*.txt"
                                          << "Documents (*.doc *.txt)";
        QTest::newRow("the given pattern wins") << "Databases (*.db)|*.mdb"
                                                << "Databases (*.mdb)";
        // Parentheses are removed only when they hold patterns; "(plain)" has no wildcard and
        // belongs to the description.
        QTest::newRow("parentheses without patterns stay") << "Text (plain)|*.txt"
                                                           << "Text (plain) (*.txt)";
        // With no pattern to go with it, the description gets "*", so every file is shown.
        QTest::newRow("description without pattern") << "Library"
                                                     << "Library (*)";
        QTest::newRow("pattern without description") << "|*.mdb"
                                                     << "*.mdb";
        QTest::newRow("empty") << ""
                               << "";
    }
    void filterBecomesQtsForm()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(QtPrompts::qtFilter(filter), expected);
    }

    void messageBoxButtonsDefaultAndEscape_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<MsgResult>("expectedDefault");
        QTest::addColumn<MsgResult>("expectedEscape");
        // The default button is given by its place, counted from 1, not by a button code.
        QTest::newRow("OK") << MsgButtons::OK << 1 << MsgResult::OK << MsgResult::OK;
        QTest::newRow("OK Cancel, second")
            << MsgButtons::OKCancel << 2 << MsgResult::Cancel << MsgResult::Cancel;
        QTest::newRow("Yes No, second") << MsgButtons::YesNo << 2 << MsgResult::No << MsgResult::No;
        QTest::newRow("Yes No Cancel, first")
            << MsgButtons::YesNoCancel << 1 << MsgResult::Yes << MsgResult::Cancel;
        QTest::newRow("Yes No Cancel, third")
            << MsgButtons::YesNoCancel << 3 << MsgResult::Cancel << MsgResult::Cancel;
        // Place 5 does not exist among two buttons, so Yes becomes the default. The answer to
        // Escape does not depend on the default and stays No.
        QTest::newRow("default out of range is the first")
            << MsgButtons::YesNo << 5 << MsgResult::Yes << MsgResult::No;
    }
    void messageBoxButtonsDefaultAndEscape()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(int, defaultButton);
        QFETCH(MsgResult, expectedDefault);
        QFETCH(MsgResult, expectedEscape);
        // The text looks like markup on purpose: with the plain format checked below, a file name
        // with such characters is shown as it is.
        const MessageRequest request{
            QStringLiteral("<b>a.pdf</b>"), {}, buttons, MsgIcon::Warning, defaultButton};
        {
            QMessageBox box;
            QtPrompts::setUpMessageBox(box, request);
            QCOMPARE(box.windowTitle(), QtPrompts::programName());
            QCOMPARE(box.textFormat(), Qt::PlainText);
            QCOMPARE(box.icon(), QMessageBox::Warning);
            // The box was neither shown nor clicked here, so there is no clicked button to read
            // and the result must fall back to the one for Escape.
            QCOMPARE(QtPrompts::messageResult(box), expectedEscape); // closed unanswered
            QTest::keyClick(&box, Qt::Key_Escape);
            QCOMPARE(QtPrompts::messageResult(box), expectedEscape);
        }
        {
            QMessageBox box;
            QtPrompts::setUpMessageBox(box, request);
            box.show();
            // The key goes straight to the default button, so the test does not depend on which
            // window has the focus.
            QTest::keyClick(box.defaultButton(), Qt::Key_Space);
            QCOMPARE(QtPrompts::messageResult(box), expectedDefault);
        }
        // Every offered button gives its own result.
        QMessageBox probe;
        // This box is never answered; it just supplies the list of buttons that the request
        // offers.
        QtPrompts::setUpMessageBox(probe, request);
        QSet<int> results;
        for (QAbstractButton *b : probe.buttons()) {
            // A fresh box for each button, so the result read is not left over from an earlier
            // click.
            QMessageBox box;
            QtPrompts::setUpMessageBox(box, request);
            // A button belongs to its own box, so the probe's button is turned into its standard
            // code, and that code finds the matching button in the new box.
            box.button(probe.standardButton(b))->click();
            results.insert(int(QtPrompts::messageResult(box)));
        }
        // Equal results would merge in the set, so the sizes match only if each button has its
        // own: three buttons must give three results.
        QCOMPARE(results.size(), probe.buttons().size());
    }

    void messageBoxShowsTheGivenTitle()
    {
        QMessageBox box;
        // The fields left out take their defaults, which the checks below show to be no icon and a
        // single button. A title that is given replaces the program's name used for an empty one.
        QtPrompts::setUpMessageBox(box, {QStringLiteral("x"), QStringLiteral("Error")});
        QCOMPARE(box.windowTitle(), QStringLiteral("Error"));
        QCOMPARE(box.icon(), QMessageBox::NoIcon);
        QCOMPARE(box.buttons().size(), 1);
    }
};
ZELVIK_TEST(TestQtPrompts)

#include "tst_prompts.moc"
