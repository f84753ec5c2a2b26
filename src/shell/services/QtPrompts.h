#pragma once
// The real Prompts: Qt's message box, input dialog, file, font and folder dialogs, each modal to
// the active window; our own dialogs through QDialog::exec(). See Prompts for the contracts.

#include "shell/services/Prompts.h"

class QMessageBox;

namespace zelvik {

class QtPrompts : public Prompts
{
public:
    MsgResult message(const MessageRequest &request) override;
    QString input(const QString &prompt, const QString &title, const QString &defaultText) override;
    QStringList openFiles(const QString &title, const QString &filter, const QString &initialFolder,
                          bool multiple) override;
    QString saveFile(const QString &title, const QString &filter, const QString &initialFolder,
                     const QString &fileName) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;
    QString browseFolder(const QString &title, const QString &initialFolder) override;
    int showModal(QDialog &dialog) override;

    // Converts a filter in the form "description|pattern|description|pattern" (patterns
    // separated by ";") into Qt's "description (pattern pattern);;..." form. A pattern list
    // already written in parentheses at the end of a description is replaced by the given one;
    // "*.*" means every file and becomes "*"; a description without a pattern gets "*".
    static QString qtFilter(const QString &filter);

    // Fills `box` from `request`: plain text, title (the program's name when empty), icon,
    // buttons, default button, and the button that Escape and the close button press (Cancel,
    // else No, else OK).
    static void setUpMessageBox(QMessageBox &box, const MessageRequest &request);
    // The result for the button that closed `box` (set up by setUpMessageBox); the Escape
    // button's result when none was clicked.
    static MsgResult messageResult(const QMessageBox &box);

    // The title shown for an empty title: the application's display name, else "zelvik".
    static QString programName();
};

} // namespace zelvik
