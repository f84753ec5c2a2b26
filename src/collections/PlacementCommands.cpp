/*
 * Fills the item and collection menus and carries out their commands, which link, copy or move
 * what is selected. A command reads the selected tree node (the list commands also the list's
 * selection), lets pick() ask for the destination, and has librariesOpen() check both ends before
 * it touches data. Adding and moving inside one library only edit FileRelation rows, while real
 * copies, and whatever goes to another library, run through copyItems() and its window. A move to
 * another library is a copy followed by flagging the source link as deleted. Each command catches
 * standard exceptions itself and shows their text.
 */
#include "collections/PlacementCommands.h"

#include "collections/frmCopyToCol.h"
#include "collections/frmSelGp.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/engine/Transaction.h"
#include "store/myDB.h"

#include <QAction>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMenu>

#include <map>

Q_LOGGING_CATEGORY(lcPlacement, "zelvik.collections.placement")

namespace zelvik {

namespace {

// The tag of a collection, compared with the tags of both tree nodes and list items.
const QString GroupTag = QStringLiteral("GRO");

// The menu is the action's parent and so deletes it. The object name is a plain ASCII identifier,
// independent of the text shown to the user.
QAction *addEntry(QMenu *menu, const char *name, const QString &text)
{
    auto *action = new QAction(text, menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    return action;
}

// The srcIDs form: each ID followed by ";".
QString idList(const QStringList &ids)
{
    // The last ID gets its ";" too: {"12", "15"} gives "12;15;", and an empty list gives an empty
    // text.
    QString text;
    for (const QString &id : ids)
        text += id + QLatin1Char(';');
    return text;
}

// A statement of a move: a hit of the test seam first, so that a test can fail each in turn.
qint64 moveStatement(db::Connection &connection, db::FaultInjector *faults, const QString &sql)
{
    db::statementFault(faults, db::FaultPoint::Statement);
    // The count returned is how moveTo() learns whether a link matched its WHERE clause; the other
    // callers ignore it.
    return connection.execute(sql);
}

} // namespace

PlacementCommands::PlacementCommands(LibraryRegister &libraries, TreeView &tree, ListView &list,
                                     const Menus &menus, QWidget *window, QObject *parent)
    : QObject(parent), m_libraries(libraries), m_tree(tree), m_list(list), m_window(window)
{
    setObjectName(QStringLiteral("PlacementCommands"));
    // Both menus are required: entries are added to each of them below without a further check.
    Q_ASSERT(menus.item && menus.collection);

    connect(addEntry(menus.item, "popmnu_file_addtocol", QStringLiteral("Add to Collection ...")),
            &QAction::triggered, this, &PlacementCommands::addToCollection);
    connect(addEntry(menus.item, "popmnu_file_cptocol", QStringLiteral("Copy to Collection ..")),
            &QAction::triggered, this, &PlacementCommands::copyToCollection);
    connect(addEntry(menus.item, "popmnu_file_movetocol", QStringLiteral("Move to Collection ...")),
            &QAction::triggered, this, &PlacementCommands::moveToCollection);

    // The separator goes in before the two collection entries because entries are appended in call
    // order.
    menus.collection->addSeparator()->setObjectName(QStringLiteral("mnupop_tv_bar2"));
    connect(addEntry(menus.collection, "popmnu_tv_copyto", QStringLiteral("Copy to ...")),
            &QAction::triggered, this, &PlacementCommands::copyTo);
    connect(addEntry(menus.collection, "popmnu_tv_moveto", QStringLiteral("Move to ...")),
            &QAction::triggered, this, &PlacementCommands::moveTo);
}

PlacementCommands::~PlacementCommands() = default;

frmCopyToCol *PlacementCommands::copyWindow() const
{
    return m_copyWindow;
}

// Asks the user for a collection. `maskKeys` holds node keys, each followed by ";", that must not
// be chosen; an empty text masks nothing. On false, `destination` is left as it was and the caller
// must stop.
bool PlacementCommands::pick(const QString &maskKeys, Destination &destination)
{
    frmSelGp picker(m_tree, m_libraries, m_window);
    picker.MaskKeys = maskKeys;
    picker.Form_Load();
    Prompts::instance().showModal(picker);
    if (picker.myKey.isEmpty())
        return false;
    // The chosen key carries the library index as well as the item ID, so a destination may lie in
    // another library than the selection.
    const myDB::KeyParts parts = myDB::SplitKey(picker.myKey);
    destination = {parts.libIdx, parts.itemId, picker.GpName};
    return true;
}

bool PlacementCommands::librariesOpen(qint16 a, qint16 b)
{
    for (const qint16 libIdx : {a, b}) {
        if (!m_libraries.isOpen(libIdx)) {
            try {
                // Called only for its error: a DbError tells the user why the library is not
                // available. The answer is false whether or not it throws, so the command ends
                // here.
                m_libraries.Connection(libIdx);
            } catch (const db::DbError &e) {
                Prompts::msgBox(e.message());
            }
            return false;
        }
    }
    return true;
}

// Splits the key of each selected list item into library, item and parent, in list order. An empty
// `tags` lets every tag through, which is how moveToCollection() gets collections as well as
// files. The same item may appear twice under different parents; callers that mind remove the
// repeats.
QList<PlacementCommands::Selected> PlacementCommands::selectedItems(const QStringList &tags) const
{
    QList<Selected> items;
    for (const ListItem &item : m_list.selectedItems()) {
        const QString tag = item.Tag();
        if (!tags.isEmpty() && !tags.contains(tag))
            continue;
        const myDB::KeyParts parts = myDB::SplitKey(item.Key());
        items.append({parts.libIdx, parts.itemId, parts.parentId, tag});
    }
    return items;
}

bool PlacementCommands::copyItems(qint16 srcLibIdx, const Destination &to, const QStringList &ids,
                                  qint64 *topLevelDone)
{
    if (!m_copyWindow) {
        m_copyWindow = new frmCopyToCol(m_libraries, m_window);
        m_copyWindow->setWindowFlag(Qt::Window);
        // Closing the window destroys it, so a later copy may have to build a new one; while it
        // exists it is used again.
        m_copyWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Passed on at each call, since the window may have just been created and the injector may
    // have changed.
    m_copyWindow->setFaultInjector(m_faults);
    m_copyWindow->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // let it paint
    // False means the copy did not complete. A caller that must know how far it got passes
    // `topLevelDone`; the others leave it out.
    return m_copyWindow->CopyToCollection(srcLibIdx, to.libIdx, to.id, idList(ids), to.name,
                                          topLevelDone);
}

// Links those of `ids` that have no link under the destination yet and returns them. Run it inside
// a transaction, since a link and its count are two statements. `ids` must be free of repeats, or
// an ID would be linked twice. With 5 already under the destination, {5, 7} adds a link for 7 only
// and returns {7}.
QStringList PlacementCommands::linkUnder(db::Connection &connection, const QString &destinationId,
                                         const QStringList &ids)
{
    QStringList toLink = ids;
    {
        // The inner block ends the recordset's life before rows are inserted into the table it
        // reads.
        db::Recordset rs;
        rs.open(QStringLiteral("select * from FileRelation where ParentID =") + destinationId,
                connection, db::CursorType::Keyset, db::LockType::Optimistic);
        if (!rs.isEOF()) {
            // A link under the destination, live or in the recycle bin, stays as it is.
            for (const QString &id : ids) {
                // Each search starts again at the first row, so the order of `ids` need not follow
                // the order of the rows. At the end of the rows, the ID was not found.
                rs.moveFirst();
                rs.find(QStringLiteral("ChildID=") + id);
                if (!rs.isEOF())
                    toLink.removeOne(id);
            }
        }
    }
    for (const QString &id : std::as_const(toLink)) {
        connection.execute(QStringLiteral("INSERT INTO FileRelation ") +
                           QStringLiteral("(ParentID,ChildID) VALUES (") + destinationId +
                           QLatin1Char(',') + id + QLatin1Char(')'));
        // Raised once per link inserted, so an ID dropped from the list above keeps its count.
        connection.execute(QStringLiteral("Update file set linknum = linknum + 1 ") +
                           QStringLiteral("where ID = ") + id);
    }
    return toLink;
}

// ------------------------------------------------------------------ list commands

void PlacementCommands::addToCollection()
{
    try {
        const TreeNode node = m_tree.SelectedItem();
        if (node.isNull())
            return;
        const myDB::KeyParts current = myDB::SplitKey(node.Key());
        // Selected collections are left out here; a selection of nothing else counts as empty.
        const QList<Selected> items = selectedItems({QStringLiteral("FIL"), QStringLiteral("NOT")});
        if (items.isEmpty()) {
            Prompts::msgBox(QStringLiteral("No file is selected"));
            return;
        }
        Destination to;
        if (!pick({}, to))
            return;
        // Each item's library is its key's; an item of another library than the destination is
        // copied there.
        std::map<qint16, QStringList> byLibrary;
        for (const Selected &item : items) {
            // An item selected through two of its links must reach linkUnder() once only.
            QStringList &ids = byLibrary[item.libIdx];
            if (!ids.contains(item.id))
                ids << item.id;
        }
        bool linked = false;
        for (const auto &[libIdx, ids] : byLibrary) {
            // Ends the whole command, but libraries handled in earlier rounds keep their committed
            // links or copies.
            if (!librariesOpen(libIdx, to.libIdx))
                return;
            if (libIdx != to.libIdx) {
                copyItems(libIdx, to, ids);
                continue;
            }
            if (libIdx == current.libIdx && to.id == current.itemId)
                continue; // the items are in the destination already
            db::Connection &connection = m_libraries.Connection(libIdx);
            // If linkUnder() throws, leaving this scope without the commit undoes the links and
            // counts made so far.
            db::Transaction transaction(connection);
            linkUnder(connection, to.id, ids);
            transaction.commit();
            // Only the destination's own library gets here, so the message below is about links;
            // for copied items the copy window is what the user sees.
            linked = true;
        }
        if (linked)
            Prompts::msgBox(QString::number(items.size()) +
                            QStringLiteral(" items have been added to collection ") + to.name);
    } catch (const std::exception &e) { // DbError, ControlError
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void PlacementCommands::copyToCollection()
{
    try {
        const TreeNode node = m_tree.SelectedItem();
        if (node.isNull())
            return;
        const myDB::KeyParts current = myDB::SplitKey(node.Key());
        const QList<Selected> items = selectedItems({QStringLiteral("FIL"), QStringLiteral("NOT")});
        if (items.isEmpty()) {
            Prompts::msgBox(QStringLiteral("No file is selected"));
            return;
        }
        Destination to;
        if (!pick({}, to))
            return;
        std::map<qint16, QStringList> byLibrary;
        for (const Selected &item : items)
            byLibrary[item.libIdx] << item.id;
        for (const auto &[libIdx, ids] : byLibrary) {
            if (!librariesOpen(libIdx, to.libIdx))
                return;
            // A copy that did not complete stops the rest: libraries with a higher index, which
            // the map yields later, are not started. The signal below is still sent, as part of
            // the work may have been done.
            if (!copyItems(libIdx, to, ids))
                break;
        }
        Q_EMIT libraryChanged(current.libIdx);
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void PlacementCommands::moveToCollection()
{
    try {
        const TreeNode node = m_tree.SelectedItem();
        if (node.isNull())
            return;
        const myDB::KeyParts current = myDB::SplitKey(node.Key());
        QList<Selected> items = selectedItems({});
        if (items.isEmpty()) {
            Prompts::msgBox(QStringLiteral("No File is selected"));
            return;
        }
        // Selected collections, with their branches, are no destination: a collection never
        // goes into itself or below itself.
        QString mask;
        // The mask is built before the picker opens and covers collections only, since files
        // cannot contain the destination.
        for (const Selected &item : std::as_const(items)) {
            if (item.tag == GroupTag)
                mask += myDB::NodeKey(item.libIdx, item.id) + QLatin1Char(';');
        }
        Destination to;
        if (!pick(mask, to))
            return;
        Q_EMIT statusTextChanged(QStringLiteral("Moving items to ") + to.name +
                                 QStringLiteral(" ..."));

        // Each item's link is the one its key names: (library, item, parent).
        std::map<qint16, QList<Selected>> byLibrary;
        // A key without a parent names no link, so there is no row a move could change.
        for (const Selected &item : std::as_const(items)) {
            if (!item.parentId.isEmpty())
                byLibrary[item.libIdx].append(item);
        }
        bool complete = true;
        for (const auto &[libIdx, links] : byLibrary) {
            if (!librariesOpen(libIdx, to.libIdx))
                return;
            db::Connection &connection = m_libraries.Connection(libIdx);
            if (libIdx != to.libIdx) {
                QStringList ids;
                for (const Selected &link : links) {
                    if (!ids.contains(link.id))
                        ids << link.id;
                }
                // Counts the items fully copied from the front of `ids`. With ids {4, 9, 12} and
                // done = 2, the links of 4 and 9 (indexes 0 and 1) are flagged below, while 12
                // (index 2) stays in its collection.
                qint64 done = 0;
                // copyItems() stands first so that it runs even when an earlier library's copy was
                // incomplete; the other way round, && would skip it.
                complete = copyItems(libIdx, to, ids, &done) && complete;
                // Only the items whose copy is complete leave their collection.
                db::Transaction transaction(connection);
                // Goes through the links rather than `ids`, so an item selected under two parents
                // leaves both.
                for (const Selected &link : links) {
                    if (ids.indexOf(link.id) >= done)
                        continue;
                    // The copy comes first and the flag second: an error in between leaves the
                    // item in both places, not in neither.
                    moveStatement(connection, m_faults,
                                  QStringLiteral("UPDATE FileRelation SET delFlag = true ") +
                                      QStringLiteral("WHERE ParentID=") + link.parentId +
                                      QStringLiteral(" and ChildID=") + link.id);
                }
                transaction.commit();
                continue;
            }
            // Links are sorted into two lists first and changed after the recordset is gone, so
            // the rows being searched do not shift during the search. Moving item 7 from
            // collection 3 to 5: without a row (5,7), row (3,7) becomes (5,7); with one, that row
            // is made live and (3,7) is flagged deleted.
            QList<Selected> moving;
            QList<Selected> alreadyThere;
            // Covers the revived links as well as the updates below, so an error leaves this
            // library's links as they were.
            db::Transaction transaction(connection);
            {
                db::Recordset rs;
                db::statementFault(m_faults, db::FaultPoint::Statement);
                rs.open(QStringLiteral("select * from FileRelation where ParentID =") + to.id,
                        connection, db::CursorType::Keyset, db::LockType::Optimistic);
                // Remembered once, so that moveFirst() is not called on an empty recordset.
                const bool any = !rs.isEOF();
                for (const Selected &link : links) {
                    if (link.parentId == to.id)
                        continue; // this link is in the destination already
                    bool found = false;
                    if (any) {
                        rs.moveFirst();
                        rs.find(QStringLiteral("ChildID=") + link.id);
                        found = !rs.isEOF();
                    }
                    if (found) {
                        // The link under the destination is live again.
                        rs.setValue(QStringLiteral("delFlag"), false);
                        db::statementFault(m_faults, db::FaultPoint::Statement);
                        rs.update();
                        alreadyThere.append(link);
                    } else {
                        moving.append(link);
                    }
                }
            }
            // The row changes its parent instead of being deleted and added again, so the item
            // keeps its number of links and `linknum` needs no update.
            for (const Selected &link : std::as_const(moving))
                moveStatement(connection, m_faults,
                              QStringLiteral("UPDATE FileRelation SET ParentID=") + to.id +
                                  QStringLiteral(" WHERE ParentID =") + link.parentId +
                                  QStringLiteral(" and ChildID=") + link.id);
            for (const Selected &link : std::as_const(alreadyThere))
                moveStatement(connection, m_faults,
                              QStringLiteral("UPDATE FileRelation SET delFlag = true WHERE ") +
                                  QStringLiteral("ParentID=") + link.parentId +
                                  QStringLiteral(" and ChildID=") + link.id);
            transaction.commit();
        }
        // An incomplete copy drops only this message; the signals are sent anyway, because some
        // items may have moved.
        if (complete)
            Prompts::msgBox(QString::number(items.size()) +
                            QStringLiteral(" items have been moved to ") + to.name);
        Q_EMIT libraryChanged(current.libIdx);
        Q_EMIT statusTextChanged(QStringLiteral("Done"));
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

// ------------------------------------------------------------------ tree commands

void PlacementCommands::copyTo()
{
    try {
        const TreeNode node = m_tree.SelectedItem();
        // Only a collection with a parent node qualifies: a top node has no parent link to compare
        // with the destination.
        if (node.isNull() || node.Tag() != GroupTag || node.Parent().isNull())
            return;
        const myDB::KeyParts source = myDB::SplitKey(node.Key());
        const QString parentId = myDB::SplitKey(node.Parent().Key()).itemId;
        Destination to;
        if (!pick(node.Key() + QLatin1Char(';'), to))
            return;
        // Both parts are compared because an item ID is unique only within its library: collection
        // 12 of another library is a valid destination even when the parent here is also 12.
        if (to.id == parentId && to.libIdx == source.libIdx) {
            Prompts::msgBox(QStringLiteral("Can't copy to current collection!"));
            return;
        }
        if (!librariesOpen(source.libIdx, to.libIdx))
            return;
        // The result is not used: a copy that stopped early may have created collections already,
        // so the destination's tree and list are refreshed either way.
        copyItems(source.libIdx, to, {source.itemId});
        Q_EMIT treeChanged(to.libIdx);
        Q_EMIT libraryChanged(to.libIdx);
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void PlacementCommands::moveTo()
{
    try {
        const TreeNode node = m_tree.SelectedItem();
        if (node.isNull() || node.Tag() != GroupTag || node.Parent().isNull())
            return;
        const myDB::KeyParts source = myDB::SplitKey(node.Key());
        const QString parentId = myDB::SplitKey(node.Parent().Key()).itemId;
        Destination to;
        if (!pick(node.Key() + QLatin1Char(';'), to))
            return;
        if (to.id == parentId && to.libIdx == source.libIdx) {
            Prompts::msgBox(QStringLiteral("Can't move to current collection"));
            return;
        }
        if (!librariesOpen(source.libIdx, to.libIdx))
            return;
        db::Connection &connection = m_libraries.Connection(source.libIdx);
        // Within one library a single UPDATE moves the collection with its whole branch, since the
        // links of its children name the collection and not its parent.
        if (to.libIdx == source.libIdx) {
            const qint64 moved =
                moveStatement(connection, m_faults,
                              QStringLiteral("UPDATE FileRelation SET ParentID = ") + to.id +
                                  QStringLiteral(" WHERE ParentID =") + parentId +
                                  QStringLiteral(" and ChildID=") + source.itemId);
            // A node whose link lies elsewhere (a deleted collection shown in the recycle bin)
            // moved nothing, so its node stays.
            if (moved > 0)
                node.setParent(m_tree.Nodes(myDB::NodeKey(to.libIdx, to.id)));
            return;
        }
        if (!copyItems(source.libIdx, to, {source.itemId}))
            return; // the source stays where it is
        // Flags only the link to the collection itself; the links below it stay as they are, so
        // the branch stays whole in the recycle bin.
        moveStatement(connection, m_faults,
                      QStringLiteral("UPDATE FileRelation SET delFlag = true ") +
                          QStringLiteral("WHERE ParentID=") + parentId +
                          QStringLiteral(" and ChildID=") + source.itemId);
        // The tree is adjusted by hand to match the flagged link: the old node goes under the
        // recycle bin of its own library, not under the destination.
        node.setParent(m_tree.Nodes(myDB::NodeKey(source.libIdx, myDB::RecycleBinId)));
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

} // namespace zelvik
