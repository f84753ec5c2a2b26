/*
 * Implements a column handle that stores no column data of its own. Each call first resolves the
 * handle to a current index from 0 through liveIndex(), then uses that index on the list's model
 * or on the details view's header. Text, key, tag and sort kind live in the model, display order
 * lives in the header, and width involves both.
 */
#include "shell/controls/ColumnHeader.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/ListModel.h"
#include "shell/controls/ListView.h"
#include "shell/controls/Twips.h"

#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace zelvik {

int ColumnHeader::liveIndex() const
{
    // A null handle has no list to ask, so it must be caught before the call below.
    if (!m_list)
        throw ControlError(ControlError::ElementNotFound, QStringLiteral("ListView"));
    return m_list->liveColumn(*this);
}

int ColumnHeader::Index() const
{
    return liveIndex() + 1;
}

QString ColumnHeader::Key() const
{
    const int i = liveIndex();
    return m_list->m_model->columns()[size_t(i)].key;
}

QString ColumnHeader::Text() const
{
    const int i = liveIndex();
    return m_list->m_model->columns()[size_t(i)].text;
}

void ColumnHeader::setText(const QString &text) const
{
    const int i = liveIndex();
    m_list->m_model->setColumnText(i, text);
}

int ColumnHeader::Width() const
{
    const int i = liveIndex();
    const ListModel::Column &c = m_list->m_model->columns()[size_t(i)];
    // A column given 100 pixels and dragged to 120 no longer matches widthPixels, so its width is
    // converted from 120.
    const int pixels = m_list->m_detailsView->header()->sectionSize(i);
    // The twips given are kept exactly while the column still has the pixel width they gave.
    if (pixels == c.widthPixels)
        return c.widthTwips;
    return pixelsToTwipsX(pixels, m_list->m_detailsView);
}

void ColumnHeader::setWidth(int twips) const
{
    const int i = liveIndex();
    // Stored first, because applyColumnWidth() is passed only the index. Negative widths become 0.
    m_list->m_model->column(i).widthTwips = std::max(0, twips);
    m_list->applyColumnWidth(i);
}

int ColumnHeader::Position() const
{
    const int i = liveIndex();
    return m_list->m_detailsView->header()->visualIndex(i) + 1;
}

void ColumnHeader::setPosition(int position) const
{
    const int i = liveIndex();
    QHeaderView *header = m_list->m_detailsView->header();
    // With 4 columns, position 9 becomes 3 and position 0 becomes 0. moveSection() takes visual
    // indexes for both ends, hence the visualIndex() call below.
    const int to = std::clamp(position - 1, 0, header->count() - 1);
    header->moveSection(header->visualIndex(i), to);
}

QString ColumnHeader::Tag() const
{
    const int i = liveIndex();
    return m_list->m_model->columns()[size_t(i)].tag;
}

void ColumnHeader::setTag(const QString &tag) const
{
    const int i = liveIndex();
    m_list->m_model->column(i).tag = tag;
}

ColumnSortKind ColumnHeader::sortKind() const
{
    const int i = liveIndex();
    return m_list->m_model->columns()[size_t(i)].sortKind;
}

void ColumnHeader::setSortKind(ColumnSortKind kind) const
{
    const int i = liveIndex();
    m_list->m_model->setColumnSortKind(i, kind);
}

} // namespace zelvik
