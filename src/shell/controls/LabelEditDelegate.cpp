#include "shell/controls/LabelEditDelegate.h"

#include <QKeyEvent>
#include <QMetaProperty>
#include <utility>

namespace zelvik {

QWidget *LabelEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    m_pending.reset();
    m_endingKey = 0;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void LabelEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                     const QModelIndex &index) const
{
    // Read the editor the way QStyledItemDelegate would, through its user property.
    const QMetaProperty property = editor->metaObject()->userProperty();
    const QVariant value = property.isValid() ? property.read(editor) : QVariant();
    m_pending = Pending{QPersistentModelIndex(index), value.toString()};
}

std::optional<LabelEditDelegate::Pending> LabelEditDelegate::takePending()
{
    std::optional<Pending> pending;
    pending.swap(m_pending);
    return pending;
}

int LabelEditDelegate::takeEndingKey()
{
    return std::exchange(m_endingKey, 0);
}

bool LabelEditDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The keys with which the base class ends an edit (it commits on Enter from the event loop,
    // so the press still reaches the view while the editor is open).
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        switch (key) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
            m_endingKey = key;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The base class would commit and open an editor on the next item, moving the
            // selection there: that editor replaces the pending edit before the control takes it
            // (the name typed is lost), and editing starts where the control never asked for it.
            // Tab ends a label edit as Enter does.
            if (auto *editor = qobject_cast<QWidget *>(object)) {
                m_endingKey = key;
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace zelvik
