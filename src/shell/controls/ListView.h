#pragma once
// ListView: the list control (`lvListView`). Items live in a model of plain records (ListModel),
// shown by a QListView in View 0..2 and a QTreeView in View 3 (details), both over the one model
// and the one selection model, so switching View keeps items, selection and focus. Items are
// handed out as ListItem handles, columns as ColumnHeader handles; Qt's indexes stay inside.
//
// Size: 100,000 items stay fast. Fill them inside beginUpdate()/endUpdate() (or an UpdateGuard):
// the view then sees one model reset instead of one insertion per item, and a Sorted list sorts
// once at endUpdate(). Outside a batch Add() costs one row insertion (O(log n) to find the place
// in a Sorted list, plus moving the following rows' positions).
//
// Sorting (Sorted, SortKey, SortOrder): by the texts shown in column SortKey (0 = the item text,
// i = SubItems(i)), compared without regard to case (QString::compare, Qt::CaseInsensitive: fast
// and the same on every desktop); a column whose header's sort kind is Number compares the values
// the items give it instead (ListItem::setSortValue; none before every value), so "9 KB" comes
// before "10 KB". Items with equal texts or values stay in the order they were added, in both
// directions. A Sorted list sorts when Sorted, SortKey, SortOrder or the sort column's kind
// change, at endUpdate(), and places each new item; it does not re-sort when texts or values
// change.
//
// Failures throw ControlError and leave the list unchanged: KeyNotUnique, ElementNotFound (a
// missing key; an icon key the image list lacks: 35601), IndexOutOfBounds (a position outside
// 1..Count).
//
// Events fire for what the user does, never for calls of this API:
//   ItemClick(item)  - a left click on an item (press and release on it).
//   ItemCheck(item)  - the user toggled an item's check box.
//   DblClick()       - a left double click anywhere in the viewport.
//   ColumnClick(i)   - a click on the header of column i (from 1, i.e. SortKey i - 1).
//   KeyDown / KeyUp (keyCode, shift) - while the list has the focus, before the view's handling;
//                    not for keys typed into an open label editor, nor for the key press that
//                    commits or cancels an edit (Enter, Escape: its release and repeats included).
//   MouseDown / MouseUp (button, shift, x, y) - over the viewport, x, y in twips from its top
//                    left (the same frame as HitTest), before the view's handling (a press also
//                    selects the item under the pointer).
//   After label edit - the hook set with setAfterLabelEdit().
// Threading: user-interface thread only.

#include "shell/controls/ColumnHeader.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/ListItem.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QKeyEvent;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QTreeView;

namespace zelvik {

class ImageList;
class ListModel;
class LabelEditDelegate;

// Called when the user commits an edited label (Enter, Tab or the editor losing the focus; Escape
// ends the edit without a call). While it runs the item still shows its old text; set `cancel`
// to keep it, otherwise the item takes `newString` afterwards (if it still exists).
using ListLabelEditHook =
    std::function<void(ListItem item, const QString &newString, bool &cancel)>;

class ListView : public QWidget
{
    Q_OBJECT
public:
    // View values.
    enum ViewMode : int { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    // `imglarg` for View 0 (Icon keys) and `imgsmall` for the others (SmallIcon keys). Not
    // owned; must outlive the list or be replaced first. Null: no images, any key accepted.
    void setIcons(const ImageList *large);
    void setSmallIcons(const ImageList *small);
    const ImageList *Icons() const { return m_largeImages; }
    const ImageList *SmallIcons() const { return m_smallImages; }

    // --- the items ---

    // Appends an item (or places it, in a Sorted list), not selected. Throws KeyNotUnique, or
    // ElementNotFound for an icon key missing from its image list; nothing is added then.
    ListItem Add(const QString &key = {}, const QString &text = {}, const QString &icon = {},
                 const QString &smallIcon = {});
    // Removes the item at `index` (from 1) / of `key`; throws IndexOutOfBounds / ElementNotFound.
    void Remove(int index);
    void Remove(const QString &key);
    void Clear();
    // Removes every item whose key `doomed` answers true for, in one pass (as a batch, so the
    // items that stay keep their selection); returns how many.
    int RemoveWhere(const std::function<bool(QStringView key)> &doomed);
    int Count() const;
    // The item at display position `index` (from 1) / of `key`; throw as Remove does.
    ListItem ListItems(int index) const;
    ListItem ListItems(const QString &key) const;
    // The item of `key`, or none (never throws).
    ListItem find(const QString &key) const;
    bool contains(const QString &key) const { return !find(key).isNull(); }
    // Room for `count` items without reallocation (a fill of known size).
    void reserve(int count);
    // Heap bytes the items hold (records, texts, keys, order, sort values), and the bytes of the
    // texts themselves (UTF-16) among them; for the benchmarks.
    size_t memoryBytes() const;
    size_t textBytes() const;

    // --- batches ---
    // Between beginUpdate() and endUpdate() the views show nothing of the changes, and items read
    // as not selected. At endUpdate() the items that were selected before and still exist are
    // selected again (and the focused one focused), then selection changes and EnsureVisible
    // asked for inside the batch apply. Nested calls count.
    void beginUpdate();
    void endUpdate();
    bool inUpdate() const;
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(ListView &list) : m_list(list) { m_list.beginUpdate(); }
        ~UpdateGuard() { m_list.endUpdate(); }
        UpdateGuard(const UpdateGuard &) = delete;
        UpdateGuard &operator=(const UpdateGuard &) = delete;

    private:
        ListView &m_list;
    };

    // --- the column headers ---
    // Adds a column at the end with display position = its index. Throws KeyNotUnique for a
    // non-empty key already in use.
    ColumnHeader ColumnHeadersAdd(const QString &key, const QString &text, int widthTwips);
    void ColumnHeadersClear();
    int ColumnHeadersCount() const;
    ColumnHeader ColumnHeaders(int index) const;          // from 1; throws IndexOutOfBounds
    ColumnHeader ColumnHeaders(const QString &key) const; // throws ElementNotFound

    // --- the list ---
    // 0 large icons, 1 small icons, 2 list, 3 details (Report). Values outside 0..3 are clamped.
    int View() const { return m_viewMode; }
    void setView(int view);

    bool Sorted() const;
    void setSorted(bool sorted);
    int SortKey() const; // column from 0
    void setSortKey(int column);
    int SortOrder() const; // 0 ascending, 1 descending
    void setSortOrder(int order);

    // Whether the user can select several items (Ctrl/Shift clicks). Default false.
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool multi);

    // Manual (default): only StartLabelEdit() opens the editor, on the SelectedItem.
    LabelEditMode LabelEdit() const { return m_labelEdit; }
    void setLabelEdit(LabelEditMode mode);
    void StartLabelEdit();
    void setAfterLabelEdit(ListLabelEditHook hook) { m_afterLabelEdit = std::move(hook); }

    // Whether icon texts wrap in the icon views. Default true.
    bool LabelWrap() const;
    void setLabelWrap(bool wrap);

    // Whether items show check boxes. Default false.
    bool Checkboxes() const;
    void setCheckboxes(bool shown);

    // Re-lays the icons from the top left (views 0 and 1).
    void Arrange();

    // The focused item when it is selected, else the first selected item in display order, else
    // none. Setting an item makes it the only selected item and the focused one; setting none
    // clears the selection.
    ListItem SelectedItem() const;
    void setSelectedItem(const ListItem &item);
    // The selected items in display order.
    QList<ListItem> selectedItems() const;
    int selectedCount() const;
    // Whether `item` sorts equal to the item before or after it, so that only the order items
    // were added in places it (true in a list that is not Sorted). Throws as ListItem calls do.
    bool hasSortTie(const ListItem &item) const;
    void SelectAll();
    void InvertSelection();

    // The item at (x, y) twips from the viewport's top left of the current view, or none.
    ListItem HitTest(int xTwips, int yTwips) const;

    // Repaints the list.
    void Refresh();
    void SetFocus();

    // --- for tests and Qt-level work ---
    QAbstractItemModel *model() const;
    QItemSelectionModel *selectionModel() const;
    QAbstractItemView *view() const; // the view of the current View
    QListView *iconView() const;     // View 0..2
    QTreeView *detailsView() const;  // View 3
    QModelIndex modelIndex(const ListItem &item, int column = 0) const;
    ListItem itemAt(const QModelIndex &index) const;

Q_SIGNALS:
    void ItemClick(zelvik::ListItem item);
    void ItemCheck(zelvik::ListItem item);
    void DblClick();
    void ColumnClick(int columnIndex);
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);

private:
    friend class ListItem;
    friend class ColumnHeader;

    ListItem handle(quint32 slot) const;
    // The live slot of `item`; throws ElementNotFound for none, another list's or a removed item.
    quint32 liveSlot(const ListItem &item) const;
    // The column index (from 0) of `column`; throws ElementNotFound like liveSlot.
    int liveColumn(const ColumnHeader &column) const;
    // Throws ElementNotFound when `images` is set and lacks the non-empty `key`.
    void checkImage(const ImageList *images, const QString &key) const;
    bool isSelected(quint32 slot) const;
    void selectSlot(quint32 slot, bool selected);
    void ensureVisible(quint32 slot);
    void configureIconView();
    void applyColumnWidth(int column);
    void syncSortIndicator();
    void restoreSelection();
    // Whether the key event reaching a view belongs to a label edit (see KeyDown above).
    bool isEditingKey(const QKeyEvent &e, bool press, bool editing, LabelEditDelegate &delegate);
    void onEditorClosed(LabelEditDelegate *delegate);
    template <class ViewType> void wireView(ViewType *view, LabelEditDelegate *delegate);

    ListModel *m_model = nullptr;
    QItemSelectionModel *m_selection = nullptr;
    QListView *m_iconView = nullptr;
    QTreeView *m_detailsView = nullptr;
    LabelEditDelegate *m_iconDelegate = nullptr;
    LabelEditDelegate *m_detailsDelegate = nullptr;
    QStackedLayout *m_stack = nullptr;
    const ImageList *m_largeImages = nullptr;
    const ImageList *m_smallImages = nullptr;
    int m_viewMode = Icon;
    bool m_multiSelect = false;
    bool m_labelWrap = true;
    bool m_columnsChangedInBatch = false;
    LabelEditMode m_labelEdit = LabelEditMode::Manual;
    ListLabelEditHook m_afterLabelEdit;
    int m_keyEndingEdit = 0; // the key that ended the last edit, until it is released
    std::vector<std::function<void()>> m_afterBatch; // selection work asked for inside a batch
    QList<ListItem> m_selectedBeforeBatch;
    ListItem m_currentBeforeBatch;
};

} // namespace zelvik
