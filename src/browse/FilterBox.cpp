#include "browse/FilterBox.h"

#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/engine/Recordset.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilterBox, "zelvik.browse.filter")

namespace zelvik {

FilterBox::FilterBox(frmMain &main, QObject *parent) : QObject(parent), m_main(main)
{
    QComboBox *box = m_main.filter;
    Q_ASSERT(box);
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
    QComboBox *box = m_main.filter;
    const QString text = box->currentText();
    try {
        db::Recordset *rs = m_main.rs.get();
        if (!rs)
            throw std::runtime_error("no result set");
        rs->setFilter(text);
        rs->requery();
        m_main.FreshLV(m_main.tvTreeView->SelectedItem());
        if (!m_main.rs || !m_main.rs->isOpen())
            return;
        if (box->count() >= MaxEntries)
            box->removeItem(MaxEntries - 1);
        if (box->count() == 0 || text != box->itemText(0))
            box->insertItem(0, text);
        // Removing or inserting entries may move the current entry into the edit field.
        box->setEditText(text);
    } catch (const std::exception &error) {
        qCDebug(lcFilterBox) << "filter" << text << "rejected:" << error.what();
        m_main.lvListView->Clear();
        m_main.lvListView->Refresh();
        box->setEditText(text);
    }
}

} // namespace zelvik
