#pragma once
// frmSearch: the search dialog ("Search"). It finds item links by type, text fragments, a
// fragment of the stored copies' text ("Content like:", the content index), reading status,
// quality, link number, a date range and ID, in the current collection, the current
// library or another open library, and leaves the result as the main window's list result set:
//
//   "Search" (cmdSearch, Enter): refuses an ID or a link number that is not a whole number with a
//       message (the dialog stays open, nothing changes). Otherwise sets selKey to the node key of
//       the searched place (the collection, or the library's root), closes and replaces `rs` with
//       a new one and, when any condition was chosen, opens it on
//       ItemQueryBase + " WHERE " + searchCondition(place, criteria) (SearchCondition.h), where
//       the place is " ParentID=" + ID + " " for "Current Collection" and nothing otherwise. The
//       first row is read at once: a query the database rejects shows its source + "->" +
//       description and leaves `rs` closed (a query the user stops, without a message). Then the
//       dialog hides. No selected node (for the two "Current" places) empties selKey and hides;
//       a location that names no open library shows "Please Select one libary to search in".
//   "Cancel" (cmdCancel, Escape): empties selKey and hides.
//   Closing from the title bar: empties selKey; isDiscarded() turns true, and the owner deletes
//       the dialog, so the next opening starts from the defaults.
// Between uses it stays hidden and keeps its criteria; RefreshLib() refills only comboLib.
// It never changes CurLibIdx, the tree or the list: the caller selects selKey's node and lists.
//
// It receives what it uses: the register, the tree (its selected node), CurLibIdx and `rs`
// through accessors. Threading: user-interface thread only.

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace zelvik {

namespace db {
class Recordset;
}

class LibraryRegister;
class TreeView;

class frmSearch : public QDialog
{
    Q_OBJECT
public:
    struct Context
    {
        LibraryRegister &libraries;
        TreeView &tree;
        std::function<qint16()> currentLibrary;                      // CurLibIdx
        std::function<std::unique_ptr<db::Recordset> &()> resultSet; // the list's rs
    };

    // Everything the context names must outlive the dialog.
    explicit frmSearch(Context context, QWidget *parent = nullptr);
    ~frmSearch() override;

    // Refills comboLib: "Current Library", "Current Collection", then the path of every open
    // library other than the current one, in index order; the first entry chosen.
    void RefreshLib();

    // The node key the main window selects after the dialog hides; empty: stay as it was.
    QString selKey;

    // True once the dialog was closed from its title bar.
    bool isDiscarded() const { return m_discarded; }

    QComboBox *comboType = nullptr;
    QComboBox *comboLib = nullptr;
    // (0) name, (1) author .. (7) note: fragments; (8) the ID.
    std::array<QLineEdit *, 9> CriteriaTxt{};
    // "Content like:": a fragment of the stored copies' text (the content index, Content()).
    QLineEdit *ContentTxt = nullptr;
    QComboBox *comboRdSt = nullptr;
    QComboBox *comboQual = nullptr;
    QComboBox *comboLnkNum = nullptr;
    QLineEdit *LnkNumTxt = nullptr;
    QComboBox *comboDate = nullptr;
    QDateEdit *dtFrom = nullptr;
    QDateEdit *dtTo = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void cmdSearch_Click();
    // Hides the dialog with `selKey` as it stands.
    void finish();
    // Opens `rs` on `condition` in library `libIdx`; reports a rejected query.
    void runQuery(qint16 libIdx, const QString &condition);

    Context m_context;
    bool m_discarded = false;
};

} // namespace zelvik
