#pragma once
// PlacementCommands: putting existing items into other collections, each asking for the
// destination with the collection picker (frmSelGp).
//   item menu popmnu_file (the list's selected items):
//     "Add to Collection ..."  popmnu_file_addtocol   addToCollection()
//     "Copy to Collection .."  popmnu_file_cptocol    copyToCollection()
//     "Move to Collection ..." popmnu_file_movetocol  moveToCollection()
//   collection menu mnupop_tv (the tree's selected collection), after a separator:
//     "Copy to ..."            popmnu_tv_copyto       copyTo()
//     "Move to ..."            popmnu_tv_moveto       moveTo()
// Add puts a further link to the same item under the destination; copy makes new items through
// the progress window frmCopyToCol; move changes the parent of the item's link. A destination in
// another library always copies (links never cross libraries); a move across libraries then puts
// the source links in the source library's recycle bin, for the items whose copy completed only.
//
// Each list item's link is the one its item key names (library, item, parent): a move from a
// list that is not a collection's content (a saved query, a search result) moves those links.
// Moving selected collections does not offer them or their branches in the picker. An index
// that names a library closed while the picker was open is reported, and nothing is done.
// Database failures are reported as source + "->" + description; a move's statements for one
// library run in one transaction, so a failure leaves that library as it was.
//
// It receives what it uses: the library register, the tree, the list and the two menus; the work
// of other components it requests through its signals, which the window connects.
// Threading: user-interface thread only.

#include "shell/controls/TreeNode.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;

namespace zelvik {

namespace db {
class Connection;
class FaultInjector;
} // namespace db

class LibraryRegister;
class ListView;
class TreeView;
class frmCopyToCol;
class frmSelGp;

class PlacementCommands : public QObject
{
    Q_OBJECT
public:
    struct Menus
    {
        QMenu *item = nullptr;       // popmnu_file
        QMenu *collection = nullptr; // mnupop_tv
    };

    // Everything given must outlive this object; `window` parents the progress window.
    PlacementCommands(LibraryRegister &libraries, TreeView &tree, ListView &list,
                      const Menus &menus, QWidget *window, QObject *parent);
    ~PlacementCommands() override;

    void addToCollection();
    void copyToCollection();
    void moveToCollection();
    void copyTo();
    void moveTo();

    // The links of "Add to Collection" in one library: each of `ids` that has no link under
    // `destinationId` yet gets a live one and its linknum raised by one; a link already there,
    // live or in the recycle bin, stays as it is. Returns the IDs linked. Opens no transaction
    // (the caller's holds the statements together). Throws DbError.
    static QStringList linkUnder(db::Connection &connection, const QString &destinationId,
                                 const QStringList &ids);

    // The progress window of the last copy while it is open (null otherwise).
    frmCopyToCol *copyWindow() const;
    // The test seam (not owned): the copies' hits (ItemCopier), and a Statement hit before each
    // statement of a move (reading the destination's links, each link changed).
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }

Q_SIGNALS:
    // Library `libIdx` changed what the list may show: re-run rs and refill the list for the
    // tree's selected node (frmMain::RefreshList).
    void libraryChanged(qint16 libIdx);
    // The collections of library `libIdx` changed: rebuild its branch (frmMain::FreshTv).
    void treeChanged(qint16 libIdx);
    // The second panel of the status bar is to show `text`.
    void statusTextChanged(const QString &text);

private:
    struct Destination
    {
        qint16 libIdx = 0;
        QString id;
        QString name; // GpName
    };
    struct Selected
    {
        qint16 libIdx = 0;
        QString id;
        QString parentId;
        QString tag;
    };

    // Shows a fresh picker with `maskKeys`; false when cancelled.
    bool pick(const QString &maskKeys, Destination &destination);
    // The selected list items (of the given tags; all when empty), in list order.
    QList<Selected> selectedItems(const QStringList &tags) const;
    // Copies through the progress window; returns whether every item was copied and, in
    // `topLevelDone`, how many of the first IDs were.
    bool copyItems(qint16 srcLibIdx, const Destination &to, const QStringList &ids,
                   qint64 *topLevelDone = nullptr);
    // Reports a library closed while the picker was open; true when both are open.
    bool librariesOpen(qint16 a, qint16 b);

    LibraryRegister &m_libraries;
    TreeView &m_tree;
    ListView &m_list;
    QWidget *m_window;
    QPointer<frmCopyToCol> m_copyWindow;
    db::FaultInjector *m_faults = nullptr;
};

} // namespace zelvik
