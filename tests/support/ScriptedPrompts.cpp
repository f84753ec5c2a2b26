/*
 * Answers the program's prompts from a queue, so that a test decides every reply beforehand. The
 * queue methods append an Answer tagged with a kind; each override describes its prompt in a
 * PromptRecord and hands it to take(), which stores the record and gives out the front answer only
 * when the kinds match. Some overrides then check what the kind does not settle, such as the
 * button or the number of paths. After a failure the program still gets a cancelling value and
 * runs on.
 */
#include "ScriptedPrompts.h"

#include <QDialog>
#include <QPointer>
#include <QtTest>

namespace zelvik::test {

namespace {

QString buttonsText(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        return QStringLiteral("OK");
    case MsgButtons::OKCancel:
        return QStringLiteral("OK+Cancel");
    case MsgButtons::YesNo:
        return QStringLiteral("Yes+No");
    case MsgButtons::YesNoCancel:
        return QStringLiteral("Yes+No+Cancel");
    }
    return {};
}

bool offers(MsgButtons buttons, MsgResult result)
{
    switch (buttons) {
    case MsgButtons::OK:
        return result == MsgResult::OK;
    case MsgButtons::OKCancel:
        return result == MsgResult::OK || result == MsgResult::Cancel;
    case MsgButtons::YesNo:
        return result == MsgResult::Yes || result == MsgResult::No;
    case MsgButtons::YesNoCancel:
        // OK is the one result of the four that this box lacks, so Yes, No and Cancel all pass.
        return result != MsgResult::OK;
    }
    return false;
}

// What Escape would give: Cancel where there is one, otherwise No or OK.
MsgResult cancelling(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::OKCancel:
    case MsgButtons::YesNoCancel:
        break;
    }
    return MsgResult::Cancel;
}

// Adds only the parts that are set: kind "message" with text "Delete?" and no title gives: message
// "Delete?". Each part is formatted on its own before it is appended, so a percent sign in a
// prompt's text is not taken for a placeholder.
QString describe(const PromptRecord &record)
{
    QString what = record.kind;
    if (!record.text.isEmpty())
        what += QStringLiteral(" \"%1\"").arg(record.text);
    if (!record.title.isEmpty())
        what += QStringLiteral(" (title \"%1\")").arg(record.title);
    if (!record.dialogClass.isEmpty())
        what += QStringLiteral(" of class %1").arg(record.dialogClass);
    return what;
}

} // namespace

QString resultText(MsgResult result)
{
    switch (result) {
    case MsgResult::OK:
        return QStringLiteral("OK");
    case MsgResult::Cancel:
        return QStringLiteral("Cancel");
    case MsgResult::Yes:
        return QStringLiteral("Yes");
    case MsgResult::No:
        return QStringLiteral("No");
    }
    return {};
}

ScriptedPrompts::ScriptedPrompts() : m_previous(Prompts::setInstance(this)) {}

// Puts back the instance found at construction, so nested objects must be destroyed in reverse
// order, as local variables are. Otherwise an object already gone could be installed again.
ScriptedPrompts::~ScriptedPrompts()
{
    Prompts::setInstance(m_previous);
}

void ScriptedPrompts::queueMessage(MsgResult answer)
{
    Answer a;
    a.kind = QStringLiteral("message");
    a.message = answer;
    m_queue.append(std::move(a));
}

void ScriptedPrompts::queueInput(const QString &answer)
{
    Answer a;
    a.kind = QStringLiteral("input");
    a.text = answer;
    m_queue.append(std::move(a));
}

void ScriptedPrompts::queueOpenFiles(const QStringList &paths)
{
    Answer a;
    a.kind = QStringLiteral("openFiles");
    a.paths = paths;
    m_queue.append(std::move(a));
}

void ScriptedPrompts::queueSaveFile(const QString &path)
{
    Answer a;
    a.kind = QStringLiteral("saveFile");
    a.text = path;
    m_queue.append(std::move(a));
}

void ScriptedPrompts::queueFont(std::optional<FontChoice> font)
{
    Answer a;
    a.kind = QStringLiteral("font");
    a.font = std::move(font);
    m_queue.append(std::move(a));
}

void ScriptedPrompts::queueFolder(const QString &path)
{
    Answer a;
    a.kind = QStringLiteral("folder");
    a.text = path;
    m_queue.append(std::move(a));
}

void ScriptedPrompts::queueDialog(DialogActor actor, const QString &expectedClass)
{
    // An empty actor would otherwise show up only in showModal(), where calling it throws
    // std::bad_function_call, far from the line that queued it.
    Q_ASSERT(actor);
    Answer a;
    a.kind = QStringLiteral("dialog");
    a.actor = std::move(actor);
    a.expectedClass = expectedClass;
    m_queue.append(std::move(a));
}

QStringList ScriptedPrompts::messageTexts() const
{
    QStringList texts;
    for (const PromptRecord &r : m_records) {
        if (r.kind == u"message")
            texts << r.text;
    }
    return texts;
}

void ScriptedPrompts::fail(const QString &why)
{
    m_failures << why;
    // The location reported is this line, not the test's, so the text has to identify the prompt.
    // By default qFail() returns, which is why callers need a value to go on with.
    QTest::qFail(why.toUtf8().constData(), __FILE__, __LINE__);
}

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::take(const PromptRecord &record)
{
    // Recorded before any check, so records() also holds prompts that fail the test.
    m_records.append(record);
    if (m_queue.isEmpty()) {
        fail(QStringLiteral("unscripted prompt: %1").arg(describe(record)));
        return std::nullopt;
    }
    if (m_queue.first().kind != record.kind) {
        // The queued answer stays for the prompt it was meant for.
        fail(QStringLiteral("prompt %1 came, but the next scripted answer is of kind %2")
                 .arg(describe(record), m_queue.first().kind));
        return std::nullopt;
    }
    // Removed before the caller acts on it, so a prompt asked while a dialog's actor runs finds
    // the next answer at the front.
    return m_queue.takeFirst();
}

MsgResult ScriptedPrompts::message(const MessageRequest &request)
{
    PromptRecord r;
    r.kind = QStringLiteral("message");
    r.title = request.title;
    r.text = request.text;
    r.buttons = request.buttons;
    r.icon = request.icon;
    r.defaultButton = request.defaultButton;
    const std::optional<Answer> a = take(r);
    if (!a)
        return cancelling(request.buttons);
    // The answer has left the queue by now, so a wrong button uses it up, unlike a wrong kind.
    // Example: Yes queued for an OKCancel box fails here and the program receives Cancel.
    if (!offers(request.buttons, a->message)) {
        fail(QStringLiteral("scripted answer %1 is not a button of %2 (%3)")
                 .arg(resultText(a->message), describe(r), buttonsText(request.buttons)));
        return cancelling(request.buttons);
    }
    return a->message;
}

QString ScriptedPrompts::input(const QString &prompt, const QString &title,
                               const QString &defaultText)
{
    PromptRecord r;
    r.kind = QStringLiteral("input");
    r.title = title;
    r.text = prompt;
    r.defaultText = defaultText;
    const std::optional<Answer> a = take(r);
    // An empty string stands for both a scripted Cancel and a failed take(); only failures() tells
    // them apart.
    return a ? a->text : QString();
}

QStringList ScriptedPrompts::openFiles(const QString &title, const QString &filter,
                                       const QString &initialFolder, bool multiple)
{
    PromptRecord r;
    r.kind = QStringLiteral("openFiles");
    r.title = title;
    r.filter = filter;
    r.folder = initialFolder;
    r.multiple = multiple;
    const std::optional<Answer> a = take(r);
    if (!a)
        return {};
    if (!multiple && a->paths.size() > 1) {
        // The description is filled in last, so placeholders inside the prompt's own text are not
        // replaced. An empty list passes the check above, since it means Cancel.
        fail(QStringLiteral("%1 paths scripted for the single-file dialog %2")
                 .arg(a->paths.size())
                 .arg(describe(r)));
        return {};
    }
    return a->paths;
}

QString ScriptedPrompts::saveFile(const QString &title, const QString &filter,
                                  const QString &initialFolder, const QString &fileName)
{
    PromptRecord r;
    r.kind = QStringLiteral("saveFile");
    r.title = title;
    r.filter = filter;
    r.folder = initialFolder;
    r.defaultText = fileName;
    const std::optional<Answer> a = take(r);
    return a ? a->text : QString();
}

std::optional<FontChoice> ScriptedPrompts::chooseFont(const FontChoice &initial)
{
    PromptRecord r;
    r.kind = QStringLiteral("font");
    r.defaultText = initial.name;
    r.font = initial;
    const std::optional<Answer> a = take(r);
    // The result is empty in two cases: take() failed, or the script queued nullopt as Cancel.
    return a ? a->font : std::nullopt;
}

QString ScriptedPrompts::browseFolder(const QString &title, const QString &initialFolder)
{
    PromptRecord r;
    r.kind = QStringLiteral("folder");
    r.title = title;
    r.folder = initialFolder;
    const std::optional<Answer> a = take(r);
    return a ? a->text : QString();
}

int ScriptedPrompts::showModal(QDialog &dialog)
{
    PromptRecord r;
    r.kind = QStringLiteral("dialog");
    r.title = dialog.windowTitle();
    r.dialogClass = QString::fromLatin1(dialog.metaObject()->className());
    const std::optional<Answer> a = take(r);
    if (!a)
        return QDialog::Rejected;
    // Checked before show(), so a dialog of the wrong class never appears and its actor does not
    // run. The comparison is on the exact class name; a subclass does not match its base.
    if (!a->expectedClass.isEmpty() && a->expectedClass != r.dialogClass) {
        fail(QStringLiteral("prompt %1 came, but the script expected a dialog of class %2")
                 .arg(describe(r), a->expectedClass));
        return QDialog::Rejected;
    }
    // Shown without a modal event loop, so the actor can drive its widgets and nothing waits.
    QPointer<QDialog> guard(&dialog);
    dialog.show();
    // Runs synchronously: the dialog counts as answered as soon as the actor returns, and the
    // actor's return value decides, even if the widgets it clicked have set another result.
    const int code = a->actor(dialog);
    // The actor may have caused the dialog to be deleted; the guard is null then and the reference
    // must not be touched. setResult() only stores the code and emits no finished() signal.
    if (guard) {
        dialog.setResult(code);
        dialog.hide();
    }
    return code;
}

} // namespace zelvik::test
