#pragma once
// The Prompts seam: every modal question the program asks (message boxes, input boxes, the
// common file, font and folder dialogs) and every modal showing of one of our own dialogs goes
// through the process-wide Prompts object. The program installs QtPrompts (real Qt dialogs);
// tests install the scripted implementation of tests/support, which answers from a queue and
// records every prompt.
//
// This header is part of zelvik_core: it names QDialog only as an incomplete type, so the core
// can ask questions without linking Qt Widgets. Threading: user-interface thread only.

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;

namespace zelvik {

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgResult { OK, Cancel, Yes, No };
enum class MsgIcon { None, Information, Warning, Critical, Question };

// A message box. `defaultButton` counts the buttons from 1 (first button) as they are listed in
// MsgButtons (OK, Cancel / Yes, No, Cancel). An empty title shows the program's name.
struct MessageRequest
{
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 1;
};

// A font as the summary pane keeps it: name, size in points, bold.
struct FontChoice
{
    QString name;
    double size = 0;
    bool bold = false;
};

class Prompts
{
public:
    virtual ~Prompts();

    // Shows a message box and returns the button pressed. Closing the box with Escape or the
    // window's close button returns Cancel where there is one, otherwise No or OK.
    virtual MsgResult message(const MessageRequest &request) = 0;

    // Input box: returns the typed text, or the empty text when the user cancels.
    virtual QString input(const QString &prompt, const QString &title,
                          const QString &defaultText) = 0;

    // Open-file dialog. `filter` is in the form "description|pattern|description|pattern"
    // (patterns separated by ";" inside one entry). Returns the chosen paths (several only when
    // `multiple`), or an empty list when cancelled.
    virtual QStringList openFiles(const QString &title, const QString &filter,
                                  const QString &initialFolder, bool multiple) = 0;

    // Save-file dialog. Returns the chosen path, or the empty text when cancelled.
    virtual QString saveFile(const QString &title, const QString &filter,
                             const QString &initialFolder, const QString &fileName) = 0;

    // Font dialog preset with `initial`; nothing when cancelled.
    virtual std::optional<FontChoice> chooseFont(const FontChoice &initial) = 0;

    // Folder browser; the empty text when cancelled.
    virtual QString browseFolder(const QString &title, const QString &initialFolder) = 0;

    // Shows one of our own dialogs modally and returns its result code (QDialog::exec()).
    virtual int showModal(QDialog &dialog) = 0;

    // The installed implementation. Asserts that one is installed.
    static Prompts &instance();
    // Installs `prompts` (not owned) and returns the previous one; nullptr uninstalls.
    static Prompts *setInstance(Prompts *prompts);

    // Short forms of message().
    static MsgResult msgBox(const QString &text, MsgButtons buttons = MsgButtons::OK,
                            const QString &title = {}, MsgIcon icon = MsgIcon::None,
                            int defaultButton = 1)
    {
        return instance().message({text, title, buttons, icon, defaultButton});
    }
};

} // namespace zelvik
