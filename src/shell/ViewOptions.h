#pragma once
// ViewOptions: the main window's view commands that are not about the list's content.
//   toolbar "VHH", "VVV", "HS"   the pane arrangements and showing/hiding the tree (PaneLayout)
//   View "&Toolbar", "Status &Bar" (both checked at start): invert the check mark, show the bar
//                                exactly when checked, lay the panes out anew
//   View "&Set Font", summary pane menu "Set Font": the font dialog preset with RTB's font; a
//                                choice goes to RTB and is announced as the text
//                                name;size;bold; ("True"/"False"), which the window keeps as
//                                its summary font; cancelling changes nothing
//   View "Beauty"                the input box "Input Beauty:" preset with the frame's tag; the
//                                answer (empty when cancelled) becomes the frame's caption and tag
// Threading: user-interface thread only.

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QStatusBar;
class QTextEdit;
class QToolBar;

namespace zelvik {

class MainFrame;
class PaneLayout;

class ViewOptions : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        PaneLayout &panes;
        QToolBar *toolBar;                  // tbToolBar: "VHH", "VVV", "HS" appended
        QStatusBar *statusBar;              // sbMain
        QTextEdit *summaryText;             // RTB
        QMenu *viewMenu;                    // mnuView
        QMenu *summaryMenu;                 // popmnu_txt
        std::function<MainFrame *()> frame; // none before the load
    };
    ViewOptions(Context context, QObject *parent);

    // The "Set Font" text of a font: name + ";" + size + ";" + bold + ";".
    static QString fontText(const QString &name, double size, bool bold);

    void setFont();
    void setBeauty();

Q_SIGNALS:
    // The summary font the user chose, as fontText() writes it.
    void fontChosen(const QString &text);

private:
    void addMenuEntries();
    Context m_context;
};

} // namespace zelvik
