#pragma once
// LabelEditDelegate: the item delegate of the tree and list views. It edits labels with the
// standard editor but does not write the committed text into the model: it keeps it as the
// pending edit, which the control takes when the editor has closed and hands to its
// after-label-edit hook (that hook may cancel, show prompts, or change the control, which it could
// not safely do while the editor is still open). Escape closes the editor without a pending edit;
// Tab and Backtab commit as Enter does (they do not move on to edit the next item).
//
// It also remembers the key whose press ended the edit (Enter, Return, Escape, Tab, Backtab), so
// that the control can keep the rest of that key press (its release, its auto-repeats) from being
// taken as meant for itself.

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

    // The key (Qt::Key) whose press ended the edit from the keyboard since the editor opened, or
    // 0 (none yet, or ended otherwise, e.g. by the editor losing the focus). take clears it.
    int endingKey() const { return m_endingKey; }
    int takeEndingKey();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable std::optional<Pending> m_pending;
    mutable int m_endingKey = 0;
};

} // namespace zelvik
