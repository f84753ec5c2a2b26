/*
 * Asks the user through Qt's modal dialogs and turns the answers into the program's types. The
 * dialogs made here take their parent from dialogParent, and a call returns once the user has
 * closed the dialog; no state is kept between calls. A message box goes through setUpMessageBox
 * before it runs and messageResult after, which falls back on the escape button set in the first
 * step. File filters pass through qtFilter on their way to Qt. A cancelled text, file, folder or
 * font prompt yields an empty string, an empty list or nullopt.
 */
#include "shell/services/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace zelvik {

namespace {

// A modal dialog wins over the active window, so that a prompt raised from within it belongs to
// it. Null, when no window of the program is active, gives a prompt without a parent.
QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString titleOrName(const QString &title)
{
    return title.isEmpty() ? QtPrompts::programName() : title;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        break;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The order matters: setUpMessageBox uses defaultButton as a 1-based position in this list.
QList<QMessageBox::StandardButton> qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        break;
    case MsgButtons::OKCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    }
    return {QMessageBox::Ok};
}

MsgResult resultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        return MsgResult::OK;
    }
}

// One filter entry: the description without a pattern list of its own, then ours.
QString filterEntry(QString description, const QString &patterns)
{
    QStringList list;
    // "*.jpg; *.png" becomes "*.jpg *.png"; empty pieces are dropped.
    for (const QString &p : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString pattern = p.trimmed();
        if (!pattern.isEmpty())
            list << (pattern == u"*.*" ? QStringLiteral("*") : pattern);
    }
    if (list.isEmpty())
        list << QStringLiteral("*");
    description = description.trimmed();
    // "pdf files(*.pdf)": Qt reads the patterns from the last parentheses, so ours must be there.
    if (description.endsWith(u')')) {
        const qsizetype open = description.lastIndexOf(u'(');
        // Only parentheses holding a "*" are cut: "pdf files(*.pdf)" becomes "pdf files", while
        // "Images (all)" stays whole and ends up as "Images (all) (*.png)".
        if (open >= 0 && description.indexOf(u'*', open) >= 0)
            description = description.left(open).trimmed();
    }
    const QString joined = list.join(u' ');
    return description.isEmpty() ? joined : description + QStringLiteral(" (") + joined + u')';
}

} // namespace

QString QtPrompts::programName()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("zelvik") : name;
}

QString QtPrompts::qtFilter(const QString &filter)
{
    if (filter.trimmed().isEmpty())
        return {};
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Parts come in pairs, description then pattern; a last description without its pattern is
    // still kept. "Text|*.txt|All|*.*" gives "Text (*.txt);;All (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString pattern = i + 1 < parts.size() ? parts.at(i + 1) : QString();
        if (parts.at(i).trimmed().isEmpty() && pattern.trimmed().isEmpty())
            continue;
        entries << filterEntry(parts.at(i), pattern);
    }
    return entries.join(QStringLiteral(";;"));
}

void QtPrompts::setUpMessageBox(QMessageBox &box, const MessageRequest &request)
{
    // Messages carry file names and error texts, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setWindowTitle(titleOrName(request.title));
    box.setIcon(qtIcon(request.icon));
    const QList<QMessageBox::StandardButton> buttons = qtButtons(request.buttons);
    QMessageBox::StandardButtons set;
    for (QMessageBox::StandardButton b : buttons)
        set |= b;
    box.setStandardButtons(set);
    // defaultButton counts from 1: with Yes, No and Cancel, 2 gives index 1, No. Values outside
    // the list, such as 0 or 4, give the first button.
    const qsizetype index = request.defaultButton >= 1 && request.defaultButton <= buttons.size()
                                ? request.defaultButton - 1
                                : 0;
    box.setDefaultButton(buttons.at(index));
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    if (buttons.contains(QMessageBox::Cancel))
        escape = QMessageBox::Cancel;
    else if (buttons.contains(QMessageBox::No))
        escape = QMessageBox::No;
    box.setEscapeButton(escape);
}

MsgResult QtPrompts::messageResult(const QMessageBox &box)
{
    QAbstractButton *clicked = box.clickedButton();
    // Without a clicked button the escape button stands for the answer, so a Yes/No box then
    // counts as No.
    if (!clicked)
        clicked = box.escapeButton();
    return resultOf(box.standardButton(clicked));
}

MsgResult QtPrompts::message(const MessageRequest &request)
{
    QMessageBox box(dialogParent());
    setUpMessageBox(box, request);
    box.exec();
    return messageResult(box);
}

QString QtPrompts::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(dialogParent());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(titleOrName(title));
    dialog.setLabelText(prompt);
    // QInputDialog offers no setter for the label's format, so the label is reached as a child;
    // otherwise a prompt that looks like markup would be shown as rich text.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

QStringList QtPrompts::openFiles(const QString &title, const QString &filter,
                                 const QString &initialFolder, bool multiple)
{
    const QString qt = qtFilter(filter);
    if (multiple)
        return QFileDialog::getOpenFileNames(dialogParent(), title, initialFolder, qt);
    const QString path = QFileDialog::getOpenFileName(dialogParent(), title, initialFolder, qt);
    // Cancelling gives an empty path, which must not become a list holding one empty name.
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QString QtPrompts::saveFile(const QString &title, const QString &filter,
                            const QString &initialFolder, const QString &fileName)
{
    QString start = initialFolder;
    // Qt takes the folder and the suggested name as one path: "/home/a" and "b.txt" start at
    // "/home/a/b.txt".
    if (!fileName.isEmpty())
        start = initialFolder.isEmpty() ? fileName : QDir(initialFolder).filePath(fileName);
    return QFileDialog::getSaveFileName(dialogParent(), title, start, qtFilter(filter));
}

std::optional<FontChoice> QtPrompts::chooseFont(const FontChoice &initial)
{
    QFont font;
    // An empty name or a size of 0 or less keeps that part of the application's default font.
    if (!initial.name.isEmpty())
        font.setFamily(initial.name);
    if (initial.size > 0)
        font.setPointSizeF(initial.size);
    font.setBold(initial.bold);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, dialogParent());
    // Only ok tells a cancel from a choice: getFont returns a usable font either way.
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold()};
}

QString QtPrompts::browseFolder(const QString &title, const QString &initialFolder)
{
    return QFileDialog::getExistingDirectory(dialogParent(), title, initialFolder);
}

int QtPrompts::showModal(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace zelvik
