#pragma once
// SummaryPane: the summary pane at the right of frmMain: `RTB` shows the selected list item as
// one line per field of the summary field list (a note: its text), and keeps a note's edits;
// `cb1` names the collection the item is listed under and, when opened, its other live
// collections; `cmdGo` jumps to the collection chosen there and selects the item again.
//
// Pane state: the shown item key and type, and the edited flag (a key was pressed in RTB, or its
// text was changed by the user otherwise, since the pane was last filled). A note's edits are
// stored when the pane is filled next, and by storeEditedNote() (at unload, and before the
// note's library closes).
//
// Made by frmMain::setupBrowse (parented to the window); it watches RTB's keys and mouse, cb1's
// opening and cmdGo's clicks. Threading: user-interface thread only.

#include "shell/controls/ListItem.h"

#include <QObject>
#include <QString>

namespace zelvik {

class frmMain;

class SummaryPane : public QObject
{
    Q_OBJECT
public:
    explicit SummaryPane(frmMain &main);

    // Stores an edited note first; then shows `item` (none: empties RTB, read-only, and removes
    // cb1's entries). Finds the item's row in `rs` ("ID =" + item ID from the first row); when
    // there is none, shows "Err, can't find ID=" + ID and leaves the pane empty and read-only,
    // showing nothing of any row. Otherwise RTB shows the note's text + CR LF, or the fields;
    // cb1 gets the item's own entry (enabled unless its linknum is 1); the status bar's second
    // panel the item key.
    void ShowTxt(const ListItem &item);

    // When a note is shown and was edited: "UPDATE file SET comments = '...' WHERE ID = " + ID
    // with the whole pane text (line breaks as CR LF). A database failure is shown as a message
    // (source + "->" + description); the flag is cleared either way.
    void storeEditedNote();

    // Empties the pane and its state (shown key and type, flag); cb1 disabled. Stores nothing.
    void clear();

    // Opening cb1's drop-down: adds, once per shown item, the other collections holding a live
    // link to the selected list item, each with the full path of its tree node.
    void completeCollections();
    // cmdGo: selects the tree node of cb1's entry as a click would, then selects, shows and
    // scrolls to the same item in the list. Ends quietly when the node or the item is missing.
    void go();

    QString shownItemKey() const { return m_shownKey; }
    QString shownItemType() const { return m_shownType; }
    bool edited() const { return m_edited; }

    // How the pane holds line breaks: RTB's document knows only "\n"; stored and shown texts
    // use CR LF.
    static QString toPaneText(const QString &text);
    static QString fromPaneText(const QString &paneText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emptyPane();
    void setPaneText(const QString &text);
    QString summaryText(const QString &libraryPath);
    QString collectionEntry(qint16 libIdx, const QString &itemId, const QString &parentId) const;
    bool showPaneMenu();

    frmMain &m_main;
    QString m_shownKey;
    QString m_shownType;
    bool m_edited = false;
    bool m_filling = false; // RTB's text is being set by the pane, not by the user
};

} // namespace zelvik
