#include "browse/FilterBox.h"

#include "shell/controls/ListView.h"
#include "store/engine/Recordset.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilterBox, "zelvik.browse.filter")

namespace zelvik {

FilterBox::FilterBox(QComboBox &filter, ListView &list, std::function<db::Recordset *()> rs,
                     QObject *parent)
    : QObject(parent), m_box(filter), m_list(list), m_rs(std::move(rs))
{
    QComboBox *box = &m_box;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would change a condition while it is typed.
    box->setCompleter(nullptr);
    if (box->count() == 0) {
        box->addItems({QStringLiteral("ext = 'pdf'"), QStringLiteral("linknum > 0"),
                       QStringLiteral("status >= 30")});
        box->setEditText(QString());
    }
    box->installEventFilter(this);
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

bool FilterBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            apply();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FilterBox::apply()
{
    QComboBox *box = &m_box;
    const QString text = box->currentText();
    try {
        db::Recordset *rs = m_rs();
        if (!rs)
            throw std::runtime_error("no result set");
        rs->setFilter(text); // throws for a condition the database rejects
        Q_EMIT filterChanged();
        rs = m_rs();
        if (!rs || !rs->isOpen())
            return;
        if (box->count() >= MaxEntries)
            box->removeItem(MaxEntries - 1);
        if (box->count() == 0 || text != box->itemText(0))
            box->insertItem(0, text);
        // Removing or inserting entries may move the current entry into the edit field.
        box->setEditText(text);
    } catch (const std::exception &error) {
        qCDebug(lcFilterBox) << "filter" << text << "rejected:" << error.what();
        m_list.Clear();
        m_list.Refresh();
        box->setEditText(text);
    }
}

} // namespace zelvik
