#pragma once
// frmNote: the note editor. It shows one note's text (its `comments`) in `RTB` under the toolbar
// `Toolbar1` ("save", two separators, "close"); the caption is the note's name. The note's row
// is opened when the editor loads and kept until it closes.
//
// - "save" writes the whole text to the row (line breaks stored as CR LF, as the summary pane
//   stores them) and clears the changed flag; the editor stays open. Before it writes, the
//   summary pane's own edits are stored (storePaneEdits), so the editor's save is the last word;
//   afterwards `saved` asks for the list refresh, which shows the new text in the pane.
// - "close" with changes hides the editor and asks "Save changes?" (title "Save", Yes/No/Cancel):
//   Cancel shows it again, Yes saves and closes, No closes. Closing from the title bar asks the
//   same question (Cancel keeps the editor open). closeForExit() (the main window's unload,
//   while the libraries are still open) asks "Save changes?" with Yes and No, since the exit
//   goes on either way.
// - A save that fails (the library was closed, a database error) shows a message and keeps the
//   editor open with its text and the changed flag.
//
// Threading: user-interface thread only.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QPlainTextEdit;
class QToolBar;

namespace zelvik {

class LibraryRegister;

namespace db {
class Recordset;
}

class frmNote : public QWidget
{
    Q_OBJECT
public:
    // `libraries` must outlive the editor. `iFont` is the summary font (name;size;bold;), empty
    // for the default. `storePaneEdits` (may be empty) stores the summary pane's pending edits.
    frmNote(LibraryRegister &libraries, const QString &iFont, std::function<void()> storePaneEdits,
            QWidget *parent = nullptr);
    ~frmNote() override;

    // The item key of the note; read by Form_Load.
    QString myKey;

    // Loads the note of `myKey`; false (after a message) when it cannot be read.
    bool Form_Load();
    // The toolbar's buttons.
    bool save();
    void closeClicked();
    // At the program's exit: asks about unsaved changes, saves on Yes, then closes.
    void closeForExit();

    bool changed() const { return m_changed; }
    qint16 libIdx() const { return m_libIdx; }
    QString itemId() const { return m_itemId; }

    QToolBar *Toolbar1 = nullptr;
    QPlainTextEdit *RTB = nullptr;

Q_SIGNALS:
    // The note of library `libIdx` was saved: refresh the list (frmMain::RefreshList), at once.
    void saved(qint16 libIdx);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Answer { Saved, Discard, Stay };
    // Asks "Save changes?" and saves on Yes. Stay: Cancel, or a save that failed.
    Answer askToSave(bool canStay);
    void closeRow();

    LibraryRegister &m_libraries;
    QString m_iFont;
    std::function<void()> m_storePaneEdits;
    std::unique_ptr<db::Recordset> m_row;
    qint16 m_libIdx = -1;
    QString m_itemId;
    QString m_libPath;
    bool m_changed = false;
    bool m_loading = false;
    bool m_closing = false; // a close already asked (or not needed): closeEvent lets it through
};

} // namespace zelvik
