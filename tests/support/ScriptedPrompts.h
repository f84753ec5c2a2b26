#pragma once
// The scripted Prompts for tests: every prompt the program shows is answered from a queue filled
// by the test, in order, and recorded (kind, title, text, buttons, icon ...).
//
//   ScriptedPrompts prompts;                 // installs itself; the destructor restores the
//   previous prompts.queueMessage(MsgResult::Yes);    // the next prompt must be a message box
//   window.deleteSelected();                 // asks "Delete?" -> Yes
//   QCOMPARE(prompts.messageTexts(), QStringList{"Delete?"});
//   QVERIFY(prompts.allAnswered());
//
// A prompt that nobody scripted, or whose next queued answer is of another kind (an input answer
// for a message box, Yes for an OK-only box, two paths for a single-file dialog), fails the
// running test through QTest::qFail with the prompt's kind and text, and returns the cancelling
// answer (Cancel/No/OK, empty text, no font, result 0). Nothing ever blocks: no prompt waits for a
// human. Threading: user-interface thread only.

#include "shell/services/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;

namespace zelvik::test {

struct PromptRecord
{
    // "message", "input", "openFiles", "saveFile", "font", "folder", "dialog"
    QString kind;
    QString title; // as passed (an empty message title stays empty); dialog: its windowTitle()
    QString text;  // message text, input prompt; empty for the other kinds
    MsgButtons buttons = MsgButtons::OK; // message only
    MsgIcon icon = MsgIcon::None;        // message only
    int defaultButton = 1;               // message only
    QString dialogClass;                 // dialog: the class name of the dialog shown
    QString filter;                      // openFiles, saveFile: the filter as passed
    QString folder;                      // openFiles, saveFile, folder: the initial folder
    QString defaultText;                 // input: default text; saveFile: file name; font: name
    bool multiple = false;               // openFiles: several files allowed
    FontChoice font;                     // font: the initial font
};

// The name of a message box answer: "OK", "Cancel", "Yes", "No".
QString resultText(MsgResult result);

class ScriptedPrompts : public zelvik::Prompts
{
public:
    // Actor for queueDialog: acts on the shown dialog through its real widgets (clicks buttons,
    // types into line edits) and returns the result code that showModal() returns.
    using DialogActor = std::function<int(QDialog &)>;

    ScriptedPrompts();           // installs this object as Prompts::instance()
    ~ScriptedPrompts() override; // re-installs the implementation that was there before
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    // Queue the answer to the next prompt of that kind; answers are used in the order queued,
    // whatever their kind, so the queue states the expected sequence of prompts.
    void queueMessage(MsgResult answer);            // must be one of the box's buttons
    void queueInput(const QString &answer);         // "" = Cancel
    void queueOpenFiles(const QStringList &paths);  // {} = Cancel
    void queueSaveFile(const QString &path);        // "" = Cancel
    void queueFont(std::optional<FontChoice> font); // nullopt = Cancel
    void queueFolder(const QString &path);          // "" = Cancel
    // The dialog is shown (not modal, no event loop of its own) while `actor` runs, and hidden
    // afterwards; its result() is set to the returned code. Prompts the dialog asks while the
    // actor works on it take the answers queued after this one. With `expectedClass` set, a
    // dialog of another class (metaObject()->className()) fails the test.
    void queueDialog(DialogActor actor, const QString &expectedClass = {});

    // Every prompt shown so far, in order, answered or not.
    const QList<PromptRecord> &records() const { return m_records; }
    // The texts of the message boxes shown so far, in order.
    QStringList messageTexts() const;
    void clearRecords() { m_records.clear(); }

    // True when every queued answer was used.
    bool allAnswered() const { return m_queue.isEmpty(); }
    // Number of answers still queued.
    qsizetype pending() const { return m_queue.size(); }
    // The failure texts reported so far (each also went to QTest::qFail).
    const QStringList &failures() const { return m_failures; }

    MsgResult message(const MessageRequest &request) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QStringList openFiles(const QString &title, const QString &filter, const QString &initialFolder,
                          bool multiple) override;
    QString saveFile(const QString &title, const QString &filter, const QString &initialFolder,
                     const QString &fileName) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;
    QString browseFolder(const QString &title, const QString &initialFolder) override;
    int showModal(QDialog &dialog) override;

private:
    struct Answer
    {
        QString kind;
        MsgResult message = MsgResult::OK;
        QString text;
        QStringList paths;
        std::optional<FontChoice> font;
        DialogActor actor;
        QString expectedClass;
    };

    // Records `record` and takes the next answer if it is of the record's kind; otherwise fails
    // the test and returns nothing.
    std::optional<Answer> take(const PromptRecord &record);
    void fail(const QString &why);

    Prompts *m_previous = nullptr;
    QList<Answer> m_queue;
    QList<PromptRecord> m_records;
    QStringList m_failures;
};

} // namespace zelvik::test
