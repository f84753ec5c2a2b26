/*
 * Takes the text typed into an editable drop-down, sets it as the filter of the list's result set
 * and shows whether the database accepted it. Enter reaches apply() through the event filter;
 * apply() sets the filter, updates the rejection mark and emits filterChanged(), during which the
 * receiver is expected to refill the list. Only if the result set is still open after that does
 * the text enter the drop-down. The result set is fetched through an accessor at each use, since
 * its owner may replace it.
 */
#include "browse/FilterBox.h"

#include "shell/controls/ListView.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPalette>

Q_LOGGING_CATEGORY(lcFilterBox, "zelvik.browse.filter")

namespace zelvik {

namespace {

const char RejectedProperty[] = "conditionRejected";

} // namespace

const QString FilterBox::RejectedText = QStringLiteral("Condition rejected: ");

FilterBox::FilterBox(QComboBox &filter, ListView &list, std::function<db::Recordset *()> rs,
                     QObject *parent)
    : QObject(parent), m_box(filter), m_list(list), m_rs(std::move(rs))
{
    // setEditable() must come first: it creates the line edit that the completer setting and the
    // event filter below work on.
    QComboBox *box = &m_box;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would change a condition while it is typed.
    box->setCompleter(nullptr);
    if (box->count() == 0) {
        box->addItems({QStringLiteral("ext = 'pdf'"), QStringLiteral("linknum > 0"),
                       QStringLiteral("status >= 30")});
        // Adding entries to an empty box makes the first one current and copies it into the field;
        // clearing the text keeps it from looking like a condition in force.
        box->setEditText(QString());
    }
    // Both the box and its line edit are watched, so Enter is caught whichever of them receives
    // the key press.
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

bool FilterBox::isMarkedRejected() const
{
    return m_rejected;
}

void FilterBox::markRejected(const QString &reason)
{
    QComboBox *box = &m_box;
    // The colours are set on the first rejection only, while the tool tip and status text below
    // follow each new reason.
    if (!m_rejected) {
        m_rejected = true;
        box->setProperty(RejectedProperty, true);
        // The field only: the palette of the whole box would also tint its drop-down list.
        if (QLineEdit *edit = box->lineEdit()) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, QColor(255, 214, 214));
            palette.setColor(QPalette::Text, Qt::black);
            edit->setPalette(palette);
        }
    }
    box->setToolTip(reason);
    Q_EMIT statusTextChanged(RejectedText + reason);
}

void FilterBox::markAccepted()
{
    // Without a mark there is nothing to undo, and returning here keeps an accepted condition from
    // wiping an unrelated status text.
    if (!m_rejected)
        return;
    m_rejected = false;
    QComboBox *box = &m_box;
    box->setProperty(RejectedProperty, false);
    // A default palette drops the colours set by markRejected(), and the field inherits its normal
    // ones again.
    if (QLineEdit *edit = box->lineEdit())
        edit->setPalette(QPalette());
    box->setToolTip(QString());
    Q_EMIT statusTextChanged(QString());
}

void FilterBox::apply()
{
    QComboBox *box = &m_box;
    const QString text = box->currentText();
    db::Recordset *rs = m_rs();
    // A closed result set (after a stopped or rejected fill) is no verdict on the text.
    if (rs && rs->isOpen()) {
        try {
            rs->setFilter(text); // throws for a condition the database rejects
        } catch (const db::DbError &error) {
            qCDebug(lcFilterBox) << "filter" << text << "rejected:" << error.what();
            m_list.Clear();
            m_list.Refresh();
            box->setEditText(text);
            markRejected(error.description());
            return;
        }
        markAccepted();
    }
    try {
        if (!rs || !rs->isOpen())
            throw std::runtime_error("no open result set");
        Q_EMIT filterChanged();
        // Fetched again because the refill may have closed or replaced the result set. If it is
        // closed now, as after a query the user stopped, the text is not added to the drop-down.
        rs = m_rs();
        if (!rs || !rs->isOpen())
            return;
        // Room is made before the insertion: with 20 entries index 19 goes, and the new text
        // brings the count back to 20. The comparison below looks at the first entry only, so a
        // text found further down is inserted again at the top.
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
