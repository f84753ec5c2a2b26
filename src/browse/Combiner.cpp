/*
 * Turns check marks in the tree into SQL over the current links and puts the outcome into a result
 * set shared with the window. chooseMode() sets the check marks on the menu entries, which mode()
 * reads back, and the flag m_intersection; combine() consults both at each checked or unchecked
 * node. From there checkedOfLastLibrary() picks the nodes that count, combine() builds the query
 * text, and openCombination() runs it and emits listed(). The intersection also relies on tables
 * that combine() creates in the library and that stay there until dropSnapshots() removes them on
 * the return to entry 1.
 */
#include "browse/Combiner.h"

#include "shell/controls/TreeView.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>

namespace zelvik {

Q_LOGGING_CATEGORY(lcCombiner, "zelvik.browse.combiner")

namespace {
// Item IDs go into the SQL texts and table names as plain decimal numbers only.
bool isDecimalId(const QString &id)
{
    // Without this test an empty ID would pass the loop and yield SQL such as "ParentID=" with no
    // number behind it.
    if (id.isEmpty())
        return false;
    for (QChar c : id) {
        // QChar::isDigit() also accepts digits of other scripts, so the second test narrows it to
        // 0 to 9. Signs, blanks and letters fail as well, which matters because the ID is pasted
        // unquoted into the SQL.
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return true;
}
} // namespace

Combiner::Combiner(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{
    // The menu is a child of menuOwner, not of this object, so its lifetime follows that widget.
    m_menu = new QMenu(QStringLiteral("settings"), m_context.menuOwner);
    m_menu->setObjectName(QStringLiteral("popmnu_settings"));
    const QString captions[3] = {QStringLiteral("Normal"), QStringLiteral("Intersetion"),
                                 QStringLiteral("Union")};
    // Entries count from 1 in the object names and in chooseMode(), but from 0 in m_entries: index
    // 1 is "popmnu_settings_oper2" and calls chooseMode(2).
    for (int i = 0; i < 3; ++i) {
        QAction *entry = m_menu->addAction(captions[i]);
        entry->setObjectName(QStringLiteral("popmnu_settings_oper%1").arg(i + 1));
        entry->setCheckable(true);
        // A checkable action flips its own mark before triggered() arrives, so clicking the marked
        // entry unticks it; chooseMode() then sets all three marks anew and restores it.
        connect(entry, &QAction::triggered, this, [this, i] { chooseMode(i + 1); });
        m_entries[i] = entry;
    }
    if (QPushButton *button = m_context.settingButton) {
        connect(button, &QPushButton::clicked, this, [this] { m_menu->popup(QCursor::pos()); });
        button->show();
    }
    connect(&m_context.tree, &TreeView::NodeCheck, this, &Combiner::combine);
}

// The check marks on the entries are the stored mode; there is no separate variable for it.
// chooseMode() leaves exactly one entry marked, so the order of the tests does not affect the
// answer.
Combiner::Mode Combiner::mode() const
{
    if (m_entries[0]->isChecked())
        return Mode::Normal;
    if (m_entries[1]->isChecked())
        return Mode::Intersection;
    if (m_entries[2]->isChecked())
        return Mode::Union;
    return Mode::None;
}

void Combiner::chooseMode(int entry)
{
    if (entry < 1 || entry > 3)
        return;
    for (int i = 0; i < 3; ++i)
        m_entries[i]->setChecked(i + 1 == entry);
    if (entry == 1) {
        // A reference to the window's own pointer, so the reset below takes the result set away
        // from the window too.
        std::unique_ptr<db::Recordset> &rs = m_context.resultSet();
        if (rs && rs->isOpen())
            rs->close();
        rs.reset();
        // Emitted with no node so that the list is emptied. The result set is already gone by now,
        // and the tables it may have been reading are dropped only afterwards.
        Q_EMIT listed(TreeNode(), TreeNode());
        dropSnapshots();
        m_context.tree.setCheckboxes(false);
        m_intersection = false;
    } else {
        m_context.tree.setCheckboxes(true);
        m_intersection = entry == 2;
    }
}

void Combiner::dropSnapshots()
{
    // A negative index means that no library is current, so there is nothing to clear.
    const qint16 libIdx = m_context.currentLibrary();
    if (libIdx < 0 || !m_context.libraries.isOpen(libIdx))
        return;
    try {
        db::Connection &connection = m_context.libraries.Connection(libIdx);
        for (const QString &table : connection.tableNames()) {
            if (!table.startsWith(QStringLiteral("tb"), Qt::CaseSensitive))
                continue;
            // Each table has its own try block, so one that cannot be dropped is logged and the
            // loop goes on with the next.
            try {
                connection.execute(QStringLiteral("DROP TABLE ") + table);
            } catch (const db::DbError &error) {
                qCWarning(lcCombiner) << "snapshot" << table << "not dropped:" << error.what();
            }
        }
    } catch (const db::DbError &error) {
        qCWarning(lcCombiner) << "snapshots not dropped:" << error.what();
    }
}

// Works in two passes, because the deciding library is known only once the last usable node has
// been found. With checked nodes of libraries 0, 1 and 0 in tree order, the result is the two
// nodes of library 0. Tree order is kept, so constLast() of a non-empty result is the node that
// decided the library.
QList<Combiner::Checked> Combiner::checkedOfLastLibrary() const
{
    QList<Checked> all;
    for (const TreeNode &node : m_context.tree.allNodes()) {
        if (!node.Checked())
            continue;
        try {
            const myDB::KeyParts parts = myDB::SplitKey(node.Key());
            // Nodes whose ID is not a plain number are left out here, before the last one is
            // determined, so they cannot decide the library either.
            if (isDecimalId(parts.itemId))
                all.append({parts.libIdx, parts.itemId, node});
        } catch (const db::DbError &) {
            // a node without a library key takes no part
        }
    }
    if (all.isEmpty())
        return all;
    const qint16 libIdx = all.constLast().libIdx;
    QList<Checked> same;
    for (const Checked &checked : all) {
        if (checked.libIdx == libIdx)
            same.append(checked);
    }
    return same;
}

// Runs the query on the library of `last` and announces the outcome. On failure the new result set
// stays in place but closed, so the receiver finds an object that is not open rather than the rows
// of the previous combination.
void Combiner::openCombination(const QString &sql, const Checked &last, const TreeNode &changed)
{
    std::unique_ptr<db::Recordset> &rs = m_context.resultSet();
    if (rs && rs->isOpen())
        rs->close();
    rs = std::make_unique<db::Recordset>();
    try {
        rs->open(sql, m_context.libraries.Connection(last.libIdx), db::CursorType::Keyset,
                 db::LockType::Optimistic);
    } catch (const std::exception &error) { // DbError, a stopped query
        qCInfo(lcCombiner) << "combination not listed:" << error.what();
        rs->close();
    }
    // The rows belong to the library of `last`, which can differ from that of `changed`. After a
    // failure there are no rows, and `changed` stands in as a non-null node, so the window still
    // goes through its refill and finds the result set closed.
    Q_EMIT listed(rs->isOpen() ? last.node : changed, changed);
}

void Combiner::combine(const TreeNode &changed)
{
    const Mode current = mode();
    // In entry 1 or before the first choice neither condition holds, and a check mark changes
    // nothing. The rest of the method can therefore assume a union or an intersection.
    if (current != Mode::Union && !m_intersection)
        return;
    const QList<Checked> checked = checkedOfLastLibrary();
    if (current == Mode::Union) {
        if (checked.isEmpty()) {
            Q_EMIT listed(TreeNode(), changed);
        } else {
            QString condition;
            for (const Checked &node : checked) {
                // Checked IDs 3 and 7 give "ParentID=3 or ParentID=7".
                condition += condition.isEmpty() ? QStringLiteral("ParentID=")
                                                 : QStringLiteral(" or ParentID=");
                condition += node.itemId;
            }
            openCombination(QStringLiteral("SELECT * FROM File INNER JOIN FileRelation ON File.ID "
                                           "= FileRelation.ChildID WHERE ") +
                                condition,
                            checked.constLast(), changed);
        }
    }
    if (!m_intersection)
        return;
    // The changed node's snapshot, once; an existing one makes this fail and is used as it is.
    try {
        // The snapshot goes into the changed node's own library, which need not be the one the
        // combination below runs on.
        const myDB::KeyParts parts = myDB::SplitKey(changed.Key());
        if (isDecimalId(parts.itemId) && m_context.libraries.isOpen(parts.libIdx)) {
            m_context.libraries.Connection(parts.libIdx)
                .execute(QStringLiteral("SELECT * INTO tb") + parts.itemId +
                         QStringLiteral(" FROM FileRelation WHERE delFlag = false and ParentID=") +
                         parts.itemId);
        }
    } catch (const std::exception &error) {
        qCInfo(lcCombiner) << "no new snapshot:" << error.what();
    }
    if (checked.isEmpty())
        return;
    QString join;
    QString previous;
    // Nests one join per node, each linked to the one before by ChildID. For IDs 5, 8 and 9,
    // `join` starts as tb5, becomes "tb8 INNER JOIN (tb5) ON tb8.ChildID = tb5.ChildID", and is
    // then wrapped the same way by tb9. An item survives only if its ChildID occurs in all three
    // tables.
    for (const Checked &node : checked) {
        const QString table = QStringLiteral("tb") + node.itemId;
        if (join.isEmpty()) {
            join = table;
        } else {
            join = table + QStringLiteral(" INNER JOIN (") + join + QStringLiteral(") ON ") +
                   table + QStringLiteral(".ChildID = tb") + previous + QStringLiteral(".ChildID ");
        }
        previous = node.itemId;
    }
    // After the loop `previous` holds the last ID, 9 in that example, so the link columns come
    // from tb9 and the file rows are matched to its ChildID.
    openCombination(QStringLiteral("SELECT file.*,tb") + previous +
                        QStringLiteral(".* FROM file INNER JOIN (") + join +
                        QStringLiteral(") ON file.ID = tb") + previous + QStringLiteral(".ChildID"),
                    checked.constLast(), changed);
}

} // namespace zelvik
