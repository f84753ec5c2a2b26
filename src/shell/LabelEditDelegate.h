#pragma once
// LabelEditDelegate: the item delegate of the tree and list views. It edits labels with the
// standard editor but does not write the committed text into the model: it keeps it as the
// pending edit, which the control takes when the editor has closed and hands to its
// after-label-edit hook (that hook may cancel, show prompts, or change the control, which it could
// not safely do while the editor is still open). Escape closes the editor without a pending edit.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <optional>

namespace zelvik {

class LabelEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Pending
    {
        QPersistentModelIndex index;
        QString text;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // The committed edit since the editor opened, if any; clears it.
    std::optional<Pending> takePending();

private:
    mutable std::optional<Pending> m_pending;
};

} // namespace zelvik
