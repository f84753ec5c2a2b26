#pragma once
// ListItem: a handle to one item of a ListView, cheap to copy, compared by identity. A null handle
// (default-constructed, or returned as "none") answers isNull(). Every call on a handle whose item
// was removed (Remove, Clear), or on a null handle, throws ControlError ElementNotFound.
// Setters never fire the list's user events. Threading: user-interface thread only.

#include <QColor>
#include <QMetaType>
#include <QString>
#include <optional>

namespace zelvik {

class ListView;

// All members are const: a handle is like a pointer, changing the element, not the handle.
class ListItem
{
public:
    ListItem() = default;

    bool isNull() const { return m_list == nullptr; }
    explicit operator bool() const { return m_list != nullptr; }
    bool operator==(const ListItem &other) const = default;

    // Unique among the list's items; empty means no key. setKey throws KeyNotUnique when
    // another item has the key (the item keeps its old key).
    QString Key() const;
    void setKey(const QString &key) const;

    // The text of column 0. Changing texts does not re-sort a Sorted list (the item stays put
    // until the next sort); Add does place new items.
    QString Text() const;
    void setText(const QString &text) const;

    // The text of column i (from 1). Never-set sub-items read as the empty text; i < 1 throws
    // IndexOutOfBounds.
    QString SubItems(int i) const;
    void setSubItems(int i, const QString &text) const;

    // The value the item sorts by in column `column` (from 0, as SortKey counts) when that
    // column's sort kind is Number; none (the default) sorts before every value. The shown text
    // is not touched; like a text, setting a value does not re-sort. column < 0 throws
    // IndexOutOfBounds; a NaN value is none.
    std::optional<double> sortValue(int column) const;
    void setSortValue(int column, std::optional<double> value) const;

    QString Tag() const;
    void setTag(const QString &tag) const;

    // Keys of the large (Icon) and small (SmallIcon) image lists; empty: no image. The setters
    // throw ElementNotFound (35601) when that image list is set and lacks the key; the item keeps
    // its old key then, so the caller can add the image and assign again.
    QString Icon() const;
    void setIcon(const QString &key) const;
    QString SmallIcon() const;
    void setSmallIcon(const QString &key) const;

    // Text colour; an invalid QColor (the default) means the list's normal text colour.
    QColor ForeColor() const;
    void setForeColor(const QColor &color) const;

    bool Bold() const;
    void setBold(bool bold) const;

    // Selection state. setSelected(true) on a list without MultiSelect makes it the only selected
    // item; with MultiSelect it adds it. Either way it also gets the focus (becomes SelectedItem).
    bool Selected() const;
    void setSelected(bool selected) const;

    // Scrolls the item into view.
    void EnsureVisible() const;

    // Display position from 1 (changes when the list sorts or items before it are removed).
    int Index() const;

    bool Checked() const;
    void setChecked(bool checked) const;

    ListView *listView() const { return m_list; }

private:
    friend class ListView;
    ListItem(ListView *list, quint32 slot, quint64 generation)
        : m_list(list), m_slot(slot), m_generation(generation)
    {
    }
    quint32 liveSlot() const; // throws ElementNotFound for a null or removed item

    ListView *m_list = nullptr;
    quint32 m_slot = 0;
    quint64 m_generation = 0;
};

} // namespace zelvik

Q_DECLARE_METATYPE(zelvik::ListItem)
