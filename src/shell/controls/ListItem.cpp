/*
 * Turns calls on an item handle into calls on the list's model, or on the list itself for
 * selection, scrolling and the image check. The handle holds no item data, just the list pointer,
 * a slot and a generation, so a getter reads the current state and copies of a handle agree. The
 * accessors keep one order: resolve the slot, check the argument, then call on. A dead handle is
 * therefore reported before a bad index, and a setter that throws has changed nothing.
 */
#include "shell/controls/ListItem.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/ListModel.h"
#include "shell/controls/ListView.h"

#include <cmath>
#include <limits>

namespace zelvik {

// Every call validates the handle first: the slot of a removed item may already hold another.
quint32 ListItem::liveSlot() const
{
    // A null handle has no list to ask, so this test has to come before the pointer is used.
    if (!m_list)
        throw ControlError(ControlError::ElementNotFound, QStringLiteral("ListView"));
    return m_list->liveSlot(*this);
}

QString ListItem::Key() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->key(slot);
}

void ListItem::setKey(const QString &key) const
{
    const quint32 slot = liveSlot();
    // False means another item holds the key. Assigning the item its own key again succeeds.
    if (!m_list->m_model->setKey(slot, key))
        throw ControlError(ControlError::KeyNotUnique, QStringLiteral("ListView"));
}

QString ListItem::Text() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->cell(slot, 0);
}

void ListItem::setText(const QString &text) const
{
    const quint32 slot = liveSlot();
    m_list->m_model->setCell(slot, 0, text);
}

QString ListItem::SubItems(int i) const
{
    const quint32 slot = liveSlot();
    if (i < 1)
        throw ControlError(ControlError::IndexOutOfBounds, QStringLiteral("ListView"));
    // Column 0 of the model is the item's text, so sub-item i is model column i without any shift.
    return m_list->m_model->cell(slot, i);
}

void ListItem::setSubItems(int i, const QString &text) const
{
    const quint32 slot = liveSlot();
    if (i < 1)
        throw ControlError(ControlError::IndexOutOfBounds, QStringLiteral("ListView"));
    m_list->m_model->setCell(slot, i, text);
}

std::optional<double> ListItem::sortValue(int column) const
{
    const quint32 slot = liveSlot();
    if (column < 0)
        throw ControlError(ControlError::IndexOutOfBounds, QStringLiteral("ListView"));
    const double value = m_list->m_model->sortValue(slot, column);
    // The model stores "none" as NaN; 0 is a real value and comes back as 0.
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

void ListItem::setSortValue(int column, std::optional<double> value) const
{
    const quint32 slot = liveSlot();
    if (column < 0)
        throw ControlError(ControlError::IndexOutOfBounds, QStringLiteral("ListView"));
    // The test is for presence, not for zero: an optional holding 0.0 stores 0.0, and an empty one
    // stores NaN.
    m_list->m_model->setSortValue(slot, column,
                                  value ? *value : std::numeric_limits<double>::quiet_NaN());
}

QString ListItem::Tag() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->tag(slot);
}

void ListItem::setTag(const QString &tag) const
{
    const quint32 slot = liveSlot();
    m_list->m_model->setTag(slot, tag);
}

QString ListItem::Icon() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->icon(slot);
}

void ListItem::setIcon(const QString &key) const
{
    const quint32 slot = liveSlot();
    // The check comes before the write, so when it throws the item still has its old key.
    m_list->checkImage(m_list->m_largeImages, key);
    m_list->m_model->setIcon(slot, key);
}

QString ListItem::SmallIcon() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->smallIcon(slot);
}

void ListItem::setSmallIcon(const QString &key) const
{
    const quint32 slot = liveSlot();
    m_list->checkImage(m_list->m_smallImages, key);
    m_list->m_model->setSmallIcon(slot, key);
}

QColor ListItem::ForeColor() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->foreColor(slot);
}

void ListItem::setForeColor(const QColor &color) const
{
    const quint32 slot = liveSlot();
    m_list->m_model->setForeColor(slot, color);
}

bool ListItem::Bold() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->bold(slot);
}

void ListItem::setBold(bool bold) const
{
    const quint32 slot = liveSlot();
    m_list->m_model->setBold(slot, bold);
}

bool ListItem::Selected() const
{
    const quint32 slot = liveSlot();
    return m_list->isSelected(slot);
}

void ListItem::setSelected(bool selected) const
{
    const quint32 slot = liveSlot();
    // Selection belongs to the list, not to the model's records.
    m_list->selectSlot(slot, selected);
}

void ListItem::EnsureVisible() const
{
    const quint32 slot = liveSlot();
    m_list->ensureVisible(slot);
}

int ListItem::Index() const
{
    const quint32 slot = liveSlot();
    // Model rows count from 0, so the top row, 0, is reported as 1.
    return m_list->m_model->rowOf(slot) + 1;
}

bool ListItem::Checked() const
{
    const quint32 slot = liveSlot();
    return m_list->m_model->checked(slot);
}

void ListItem::setChecked(bool checked) const
{
    const quint32 slot = liveSlot();
    // This does not go through the model's setData(), the path that emits userChecked.
    m_list->m_model->setChecked(slot, checked);
}

} // namespace zelvik
