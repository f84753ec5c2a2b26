/*
 * Shows the current item's note or field summary in the text box RTB and its collections in the
 * combo box cb1, and writes an edited note back to its library. ShowTxt drives this: it stores the
 * pending edit, finds the item's row in the shared result set `rs`, and fills both controls from
 * it. The shown key, its type and the edited flag tie the pane's text to one item, so the store
 * must come before they change. The combo box starts with one entry; completeCollections adds the
 * others when it is about to open, and go() jumps to the chosen one.
 */
#include "browse/SummaryPane.h"

#include "browse/ItemFormat.h"
#include "browse/ItemQuery.h"
#include "shell/MenuEntries.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/Prompts.h"
#include "store/engine/DbError.h"
#include "store/engine/JetSql.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QTextEdit>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcSummaryPane, "zelvik.browse.summary")

namespace zelvik {

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Stands between the item key and the path in a combo box entry; go() cuts the entry at its first
// occurrence to get the key back, so both places must use the same text.
const QString EntrySeparator = QStringLiteral("   ");

} // namespace

SummaryPane::SummaryPane(frmMain &main) : QObject(&main), m_main(main)
{
    QTextEdit *rtb = m_main.RTB;
    Q_ASSERT(rtb && m_main.cb1 && m_main.cmdGo);
    rtb->setAcceptRichText(false);
    rtb->setReadOnly(true);
    // Both objects are watched because key presses reach the text box itself, while mouse and
    // context menu events go to its viewport.
    rtb->installEventFilter(this);
    rtb->viewport()->installEventFilter(this);
    // Edits by mouse (paste, drop) count like typed ones, so that no edit is dropped silently.
    connect(rtb->document(), &QTextDocument::contentsChanged, this, [this] {
        // Text set by setPaneText raises the same signal, so the filling flag keeps it from
        // counting as the user's edit.
        if (!m_filling && !m_main.RTB->isReadOnly())
            m_edited = true;
    });

    m_main.cb1->setEditable(false);
    m_main.cb1->installEventFilter(this);
    connect(m_main.cmdGo, &QToolButton::clicked, this, &SummaryPane::go);
}

// ------------------------------------------------------------------ text and line breaks

QString SummaryPane::toPaneText(const QString &text)
{
    QString pane = text;
    // The pairs must go first: if single carriage returns were replaced before them, "a\r\nb"
    // would become two line breaks instead of one.
    pane.replace(CrLf, QStringLiteral("\n"));
    pane.replace(u'\r', u'\n');
    return pane;
}

QString SummaryPane::fromPaneText(const QString &paneText)
{
    QString text = paneText;
    // Expects bare line feeds, as the text box returns them; a pair already present would gain a
    // second carriage return.
    text.replace(u'\n', CrLf);
    return text;
}

void SummaryPane::setPaneText(const QString &text)
{
    // The document signals its change while setPlainText is still running, so the flag has to be
    // up for the whole call.
    m_filling = true;
    m_main.RTB->setPlainText(toPaneText(text));
    m_filling = false;
}

// ------------------------------------------------------------------ ShowTxt

void SummaryPane::storeEditedNote()
{
    // The type "NOT" is the one whose text is stored. Changes typed into the summary of another
    // type are not written anywhere.
    if (m_shownType != u"NOT" || !m_edited)
        return;
    m_edited = false;
    try {
        // Library and row come from the key of the item on show, not from the list's selection or
        // the current library, since both may have moved on by the time the note is stored.
        const myDB::KeyParts parts = myDB::SplitKey(m_shownKey);
        const QString text = fromPaneText(m_main.RTB->toPlainText());
        m_main.Connection(parts.libIdx)
            .execute(QStringLiteral("UPDATE file SET comments = ") + db::jetTextLiteral(text) +
                     QStringLiteral(" WHERE ID = ") + parts.itemId);
    } catch (const db::DbError &error) {
        // The typed text stays in the pane; the user learns it was not kept.
        Prompts::msgBox(error.message());
    }
}

void SummaryPane::emptyPane()
{
    setPaneText(QString());
    m_main.RTB->setReadOnly(true);
    m_edited = false;
    m_main.cb1->clear();
}

void SummaryPane::clear()
{
    // Goes further than emptyPane: with key and type forgotten, storeEditedNote has nothing to
    // write to until ShowTxt shows another item. An edit not stored before this call is dropped.
    emptyPane();
    m_shownKey.clear();
    m_shownType.clear();
    m_main.cb1->setEnabled(false);
}

void SummaryPane::ShowTxt(const ListItem &item)
{
    // Has to run first, while the pane and the shown key still belong to the previous item; later
    // the old text would be gone or be written under the new key.
    storeEditedNote();
    if (item.isNull()) {
        emptyPane();
        return;
    }
    QString key;
    QString tag;
    myDB::KeyParts parts;
    try {
        key = item.Key();
        tag = item.Tag();
        parts = myDB::SplitKey(key);
    } catch (const std::exception &error) {
        qCWarning(lcSummaryPane) << "item without an item key:" << error.what();
        emptyPane();
        return;
    }
    m_shownKey = key;
    m_shownType = tag;

    // The search starts from the first row because `rs` may stand on another one. The row it finds
    // stays current, and the reads below, summaryText and later completeCollections depend on
    // that. A database error counts as not found.
    db::Recordset *rs = m_main.rs.get();
    bool found = false;
    try {
        if (rs && rs->isOpen()) {
            rs->moveFirst();
            rs->find(QStringLiteral("ID =") + parts.itemId);
            found = !rs->isEOF();
        }
    } catch (const db::DbError &error) {
        qCDebug(lcSummaryPane) << "finding the item's row:" << error.what();
    }
    if (!found) {
        Prompts::msgBox(QStringLiteral("Err, can't find ID=") + parts.itemId);
        // Nothing of another row is shown, and nothing typed now can be stored over the note.
        m_shownKey.clear();
        m_shownType.clear();
        emptyPane();
        m_main.cb1->setEnabled(false);
        return;
    }

    QString text;
    qint64 linknum = 0;
    bool linknumKnown = false;
    try {
        if (tag == u"NOT")
            text = rs->value(QStringLiteral("comments")).toString() + CrLf;
        else
            text = summaryText(m_main.Path(parts.libIdx));
        const QVariant links = rs->value(QStringLiteral("linknum"));
        linknumKnown = !links.isNull();
        linknum = links.toLongLong();
    } catch (const db::DbError &error) {
        qCWarning(lcSummaryPane) << "reading the item's row:" << error.what();
    }
    setPaneText(text);
    m_main.RTB->setReadOnly(false);

    QComboBox *cb1 = m_main.cb1;
    // Just the collection the item is listed under is entered now. The single entry also tells
    // completeCollections that the others have not been looked up yet.
    cb1->clear();
    cb1->addItem(collectionEntry(parts.libIdx, parts.itemId, parts.parentId));
    cb1->setCurrentIndex(0);
    // The box is disabled only when the count is known to be exactly 1. A null count or a failed
    // read leaves it enabled, and completeCollections decides when it is opened.
    cb1->setEnabled(!(linknumKnown && linknum == 1));
    m_edited = false;
    m_main.setStatusText(key);
}

// The field lines of the current row of `rs`; `libraryPath` for "Location".
QString SummaryPane::summaryText(const QString &libraryPath)
{
    db::Recordset &rs = *m_main.rs;
    QString text;
    // The last element of ShowField gets no line: five elements give four lines, one or none gives
    // an empty summary.
    const qsizetype count = std::max<qsizetype>(0, m_main.ShowField.size() - 1);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &name = m_main.ShowField.at(i);
        // The location is worked out from the library's path, the ID and the extension rather than
        // read from a column. Types other than "FIL" keep the label with nothing after it.
        if (name.compare(u"Location", Qt::CaseInsensitive) == 0) {
            text += QStringLiteral("Location") + QStringLiteral(": ");
            if (trimBlanks(rs.value(QStringLiteral("type")).toString()) == u"FIL") {
                text += myDB::StoredCopyPath(libraryPath,
                                             trimBlanks(rs.value(QStringLiteral("ID")).toString()),
                                             rs.value(QStringLiteral("ext")).toString());
            }
        } else {
            text += name.toUpper() + QStringLiteral(": ");
            // Caught for each field, so one unknown name costs its own value and the remaining
            // lines are still built.
            try {
                text += fieldText(rs.value(name));
            } catch (const db::DbError &error) {
                // A hand-edited field list naming no column: the line stays without a value.
                qCDebug(lcSummaryPane) << "summary field" << name << error.what();
            }
        }
        text += CrLf;
    }
    return text;
}

// Item key + "   " + the full path of the tree node of the parent collection (empty when the
// tree has no such node).
QString SummaryPane::collectionEntry(qint16 libIdx, const QString &itemId,
                                     const QString &parentId) const
{
    QString path;
    const TreeNode node = m_main.tvTreeView->find(myDB::NodeKey(libIdx, parentId));
    if (!node.isNull())
        path = node.FullPath();
    return myDB::ItemKey(libIdx, itemId, parentId) + EntrySeparator + path;
}

// ------------------------------------------------------------------ cb1 and cmdGo

void SummaryPane::completeCollections()
{
    const ListItem selected = m_main.lvListView->SelectedItem();
    if (selected.isNull())
        return;
    QComboBox *cb1 = m_main.cb1;
    if (cb1->count() != 1)
        return; // completed already for this item
    try {
        const myDB::KeyParts parts = myDB::SplitKey(selected.Key());
        db::Recordset *rs = m_main.rs.get();
        if (!rs || !rs->isOpen() || rs->isEOF())
            return;
        // Read from the row `rs` stands on, which ShowTxt left at the shown item. A null count
        // converts to 0 and so ends here as well.
        if (rs->value(QStringLiteral("linknum")).toLongLong() <= 1)
            return;
        db::Recordset links;
        links.open(QStringLiteral("select ParentID from FileRelation where delFlag = false and "
                                  "ChildID=") +
                       parts.itemId,
                   m_main.Connection(parts.libIdx), db::CursorType::ForwardOnly,
                   db::LockType::ReadOnly);
        for (; !links.isEOF(); links.moveNext()) {
            const QString parentId = trimBlanks(links.value(0).toString());
            // The item's own collection is already the first entry. With parents 5, 7 and 9 and
            // the item listed under 7, the box ends up with 7 first, then 5 and 9.
            if (parentId != parts.parentId)
                cb1->addItem(collectionEntry(parts.libIdx, parts.itemId, parentId));
        }
        links.close();
    } catch (const std::exception &error) {
        qCDebug(lcSummaryPane) << "other collections:" << error.what();
    }
}

void SummaryPane::go()
{
    const QString text = m_main.cb1->currentText();
    if (text.isEmpty())
        return;
    // Cutting at the first separator means that a path containing three blanks itself does no
    // harm.
    const QString itemKey = text.section(EntrySeparator, 0, 0);
    myDB::KeyParts parts;
    try {
        parts = myDB::SplitKey(itemKey);
    } catch (const db::DbError &) {
        return;
    }
    if (parts.parentId.isEmpty())
        return;
    // The collection the entry names: the item's parent in the same library.
    const TreeNode node = m_main.tvTreeView->find(myDB::NodeKey(parts.libIdx, parts.parentId));
    if (node.isNull())
        return;
    // Selecting the node refills the list, so the item can be looked up only afterwards; one found
    // earlier would belong to the old contents.
    m_main.selectNode(node);
    // The filter box may hide the item in that collection: then the list just shows the node.
    ListView &list = *m_main.lvListView;
    const ListItem item = list.find(itemKey);
    if (item.isNull())
        return;
    m_main.ShowTxt(item);
    list.setSelectedItem(item);
    list.SetFocus();
    item.EnsureVisible();
}

// ------------------------------------------------------------------ events

bool SummaryPane::showPaneMenu()
{
    QMenu *menu = m_main.popmnu_txt;
    if (!hasVisibleEntry(menu))
        return false;
    menu->popup(QCursor::pos());
    return true;
}

bool SummaryPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main.RTB) {
        if (event->type() == QEvent::KeyPress)
            m_edited = true;
    } else if (m_main.RTB && watched == m_main.RTB->viewport()) {
        // The menu opens on the release of the right button, and the release still goes on to the
        // text box.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            showPaneMenu();
        } else if (event->type() == QEvent::ContextMenu && hasVisibleEntry(m_main.popmnu_txt)) {
            // Consumed only when the pane's menu has something to show; otherwise the text box's
            // standard menu appears.
            return true; // the pane's own menu replaces the text box's
        }
    } else if (watched == m_main.cb1) {
        // Before the drop-down opens: a press on the box, or the keys that open it.
        bool opens = false;
        if (event->type() == QEvent::MouseButtonPress) {
            opens = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Up and Down open the list only together with Alt; alone they do not trigger the
            // lookup.
            opens = key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
                    ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                     key->modifiers().testFlag(Qt::AltModifier));
        }
        // The event is passed on below, so the box opens as usual, with the entries just added.
        if (opens && m_main.cb1->isEnabled())
            completeCollections();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelvik
