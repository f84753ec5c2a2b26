#pragma once
// frmNewSummary: the summary window (caption "Summary"). It edits the summary fields and the
// status of the items named by `myKey`:
// - one-item mode (myKey splits at ";" into at most two pieces): the item of the first piece.
//   Its row is opened when the window is filled and kept open until OK or Cancel; OK writes all
//   ten columns (texts trimmed, the read-only Path as shown) and saves the row. An empty box over
//   a NULL column leaves the column NULL, and a box left as it was filled writes back the value
//   it was filled from, so that an untouched field is never changed from NULL to the empty text
//   nor its line breaks rewritten. Multi-line boxes show CR LF as line breaks and store typed
//   line breaks as CR LF, as the summary pane does.
// - several-item mode: every piece but the last (empty) one; OK writes only the boxes the user
//   filled in, as typed, to every item (metadata::writeSeveral). Name is read-only.
// OK with nothing changed closes the window and writes nothing. After a write the window asks
// for the list refresh (libraryChanged) and closes. A failed write shows the error's description
// (OK button) and keeps the window open with its boxes and the changed flag. A library closed
// while the window is open is reported on OK ("... has been closed; nothing was written.") and
// nothing is written anywhere.
//
// Reading status buttons OptRdSt(0..3) set the ones digit of the hidden status box, quality
// buttons OptQuality(0..3) the tens digit; every other digit is kept. A status whose digit is
// above 3 (or NULL) selects no button of that group.
//
// Keys: Enter (outside the multi-line boxes) is OK, Escape is Cancel. Widgets are named as the
// program names them: cmdOK, cmdCancel, Text0..Text9, Label0..Label9, OptRdSt0..3,
// OptQuality0..3. Threading: user-interface thread only.

#include "metadata/SummaryWriter.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zelvik {

class LibraryRegister;

namespace db {
class Recordset;
}

class frmNewSummary : public QWidget
{
    Q_OBJECT
public:
    // `libraries` must outlive the window. `storePaneEdits` (may be empty) stores the summary
    // pane's pending note edits; it runs before the window is filled and before it writes, so
    // the window starts from them and its own write is the last word.
    explicit frmNewSummary(LibraryRegister &libraries, std::function<void()> storePaneEdits = {},
                           QWidget *parent = nullptr);
    ~frmNewSummary() override;

    // What to edit; read by Form_Load.
    QString myKey;

    // Fills the window from `myKey` (closing a row set of an earlier fill first). False, after a
    // message, when the item of one-item mode cannot be read (library closed, row gone).
    bool Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

    bool isSeveral() const { return m_several; }
    bool changed() const { return m_changed; }
    // The text of box `index` (0..9) as shown.
    QString boxText(int index) const;
    void setBoxText(int index, const QString &text);

    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    std::array<QRadioButton *, 4> OptRdSt{};
    std::array<QRadioButton *, 4> OptQuality{};
    std::array<QLabel *, metadata::SummaryFieldCount> Label{};
    std::array<QWidget *, metadata::SummaryFieldCount> Text{};

Q_SIGNALS:
    // Library `libIdx` was written: re-run rs and refill the list (frmMain::RefreshList), at once.
    void libraryChanged(qint16 libIdx);
    // One-item mode stored a new name for item `id` of library `libIdx` (its tree node, if it
    // has one, shows it).
    void itemRenamed(qint16 libIdx, const QString &id, const QString &name);
    // The window is about to close (OK, Cancel).
    void closing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    void placeBoxes();
    void clearButtons();
    void readingClicked(int digit);
    void qualityClicked(int digit);
    void setReadOnly(int index, bool readOnly);
    bool fillOne(const QString &key);
    void fillSeveral(const QStringList &pieces);
    bool writeOne();
    bool writeSeveral();
    void closeWindow();

    LibraryRegister &m_libraries;
    std::function<void()> m_storePaneEdits;
    QGroupBox *m_readingFrame = nullptr;
    QGroupBox *m_qualityFrame = nullptr;
    QWidget *m_content = nullptr;
    bool m_several = false;
    bool m_changed = false;
    bool m_filling = false;
    // one-item mode
    std::unique_ptr<db::Recordset> m_row;
    qint16 m_libIdx = -1;
    QString m_itemId;
    QString m_libPath;
    std::array<bool, metadata::SummaryFieldCount> m_wasNull{};
    // The stored values as loaded (trimmed) and as their boxes showed them: an untouched box
    // writes back the loaded value, line breaks as stored.
    std::array<QString, metadata::SummaryFieldCount> m_loaded;
    std::array<QString, metadata::SummaryFieldCount> m_shown;
    // several-item mode
    QList<metadata::SummaryTarget> m_targets;
};

} // namespace zelvik
