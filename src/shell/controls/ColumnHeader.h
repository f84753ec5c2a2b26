#pragma once
// ColumnHeader: a handle to one column of a ListView (column i shows the items' text for i = 1,
// their SubItems(i - 1) after). Null when default-constructed; calls on a null handle or on a
// column removed by ColumnHeadersClear() throw ControlError ElementNotFound.

#include "shell/controls/ControlTypes.h"

#include <QMetaType>
#include <QString>

namespace zelvik {

class ListView;

// All members are const: a handle is like a pointer, changing the element, not the handle.
class ColumnHeader
{
public:
    ColumnHeader() = default;

    bool isNull() const { return m_list == nullptr; }
    explicit operator bool() const { return m_list != nullptr; }
    bool operator==(const ColumnHeader &other) const = default;

    // Position in the columns collection, from 1 (the SortKey of this column is Index() - 1).
    int Index() const;
    QString Key() const;

    QString Text() const;
    void setText(const QString &text) const;

    // Width in twips. A width set here reads back unchanged as long as the user has not
    // resized the column; after a resize it is the new pixel width converted to twips.
    int Width() const;
    void setWidth(int twips) const;

    // Display position from 1 (the order the details view shows columns in). Setting moves the
    // column there; the others keep their relative order. Out-of-range values are clamped.
    int Position() const;
    void setPosition(int position) const;

    QString Tag() const;
    void setTag(const QString &tag) const;

    // How the column sorts (Text by default). Changing the kind of the sort column of a Sorted
    // list sorts it again.
    ColumnSortKind sortKind() const;
    void setSortKind(ColumnSortKind kind) const;

private:
    friend class ListView;
    ColumnHeader(ListView *list, quint32 id) : m_list(list), m_id(id) {}
    int liveIndex() const; // from 0; throws ElementNotFound for a null or cleared column

    ListView *m_list = nullptr;
    quint32 m_id = 0;
};

} // namespace zelvik

Q_DECLARE_METATYPE(zelvik::ColumnHeader)
