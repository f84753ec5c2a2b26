#pragma once
// ItemList: the behaviour of the item list `lvListView` of frmMain: its columns (SetColumns), its
// fill from the list's result set `rs` (FreshLV) with keys, tags, icons, colours and the column
// texts, sorting by header clicks, renaming in place, item clicks with the shift flag, the list's
// keys, the choice of its right-click menu, and the commands "Select &All", "&Invert Selection",
// "Arrange &Icons" and "&Refresh". The filter box above the list is its FilterBox.
//
// Made by frmMain::setupBrowse (parented to the window) after the window built its widgets;
// it connects itself to the list's events and adds its entries to mnuEdit and mnuView.
// Threading: user-interface thread only.

#include "shell/controls/ListItem.h"
#include "shell/controls/TreeNode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QMenu;

namespace zelvik {

namespace db {
class Recordset;
}

class FilterBox;
class ListView;
class frmMain;

class ItemList : public QObject
{
    Q_OBJECT
public:
    explicit ItemList(frmMain &main);
    ~ItemList() override;

    // Rebuilds the columns from the column lists (elements before the last, empty one): key and
    // text the field name (a repeated field name gets a column without key), width in twips,
    // then the display positions. Allows selecting several items.
    void SetColumns();

    // Refills the list from `rs` for `node` in one pass (none: empties the list). Keeps the
    // selected item when its key is still listed, scrolls it into view and shows its summary
    // (ShowTxt), ignoring errors on the way. A failure other than a missing file-type icon shows
    // one message (source + "->" + description) and ends the fill, keeping the items added. A
    // query the user stopped (QueryWatch.h) empties the list and closes `rs`, without a message.
    void FreshLV(const TreeNode &node);

    // The refresh after a command of this program changed a few items (frmMain::RefreshList,
    // `rs` re-run): when the list still shows the last full fill of `node` (same result set
    // text and filter, same columns; a collection, the recycle bin or the library, not a saved
    // query; a filter without a subquery) and ListChanges knows every item changed since, only
    // those items' rows are read again (the same query limited to their IDs): their old items go
    // and the rows found are added, the list sorted once. The result is what FreshLV would show:
    // same items and order (an item that sorts equal to a neighbour, whose place only the query's
    // order decides, makes it decline), the remembered item selected again, its summary shown.
    // Returns false, having changed nothing that a full refill would not redo, whenever it
    // cannot answer so; the caller then calls FreshLV. Never throws.
    bool refreshChanged(const TreeNode &node);

    // The key of the node whose items `rs` holds (set by node selection); the first word of it
    // begins every item key.
    QString listedNodeKey() const { return m_listedNodeKey; }
    void setListedNodeKey(const QString &key) { m_listedNodeKey = key; }

    // A click on the header of column `index` (from 1): the sort rules of the header tags.
    void columnClicked(int index);

    // The shift flag: a key event of the list reported Shift, Ctrl or Alt held.
    bool shiftFlag() const { return m_shift; }

    // The menu a right click shows for `item` (none: the list's background) under the tree's
    // selected node, or nullptr when that situation has no menu. The menu is shown only when it
    // has a visible entry.
    QMenu *contextMenuFor(const ListItem &item) const;

    // The commands of the Edit and View menus.
    void selectAll();
    void invertSelection();
    void arrangeIcons();
    void refresh();

    FilterBox *filterBox() const { return m_filterBox; }

private:
    struct FillColumns;
    // What the last full fill listed, for refreshChanged.
    struct LastFill
    {
        bool valid = false;
        QString nodeKey;
        QString source;
        QString filter;
        QStringList fields;
        qint64 dataVersion = -1;
    };
    // Adds the rows of `rs` (positioned on its first row); returns the failure message, if any.
    // `stopped`: the user stopped the query (no message then). `added`: the items added.
    QString fill(ListView &list, db::Recordset &rs, bool &stopped,
                 std::vector<ListItem> *added = nullptr);
    QStringList columnFields() const;
    void noteFullFill(const TreeNode &node, db::Recordset &rs);
    bool applyChanges(const TreeNode &node, db::Recordset &rs, const std::vector<qint64> &ids);
    void reselect(const QString &key);
    ListItem addItem(ListView &list, const QString &key, const QString &text, const QString &icon);
    void addFileTypeIcon(const QString &key);

    void onItemClick(const ListItem &item);
    void onKeyDown(int keyCode, int shift);
    void onMouseUp(int button, int shift, int x, int y);
    void afterLabelEdit(const ListItem &item, const QString &newString, bool &cancel);
    void addMenuEntries();

    frmMain &m_main;
    FilterBox *m_filterBox = nullptr;
    QString m_listedNodeKey;
    bool m_shift = false;
    LastFill m_lastFill;
};

} // namespace zelvik
