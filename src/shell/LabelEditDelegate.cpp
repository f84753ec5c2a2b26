/*
 * Parks the text a label editor commits: opening an editor clears the slot, committing fills it
 * and taking it empties it, so an edit is handed over at most once.
 */
#include "shell/LabelEditDelegate.h"

#include <QMetaProperty>

namespace zelvik {

QWidget *LabelEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    m_pending.reset();
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void LabelEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                     const QModelIndex &index) const
{
    // Read the editor the way QStyledItemDelegate would, through its user property.
    const QMetaProperty property = editor->metaObject()->userProperty();
    const QVariant value = property.isValid() ? property.read(editor) : QVariant();
    // The persistent index follows its row if the model changes before the edit is taken.
    m_pending = Pending{QPersistentModelIndex(index), value.toString()};
}

std::optional<LabelEditDelegate::Pending> LabelEditDelegate::takePending()
{
    std::optional<Pending> pending;
    // Swapping leaves the member empty; a moved-from optional would still hold a value.
    pending.swap(m_pending);
    return pending;
}

} // namespace zelvik
