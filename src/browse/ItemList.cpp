#include "browse/ItemList.h"

#include "browse/FilterBox.h"
#include "browse/ItemFormat.h"
#include "browse/ItemQuery.h"
#include "browse/ListChanges.h"
#include "browse/NavigationHistory.h"
#include "shell/MenuEntries.h"
#include "shell/MenuLayout.h"
#include "shell/controls/ColumnHeader.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "shell/services/Val.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMenu>
#include <QStringBuilder>
#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcItemList, "zelvik.browse.itemlist")

namespace zelvik {

namespace {

QString controlMessage(const ControlError &error)
{
    return error.source() + QStringLiteral("->") + error.description();
}

// The action of `menu` whose objectName is `name`, or nullptr.
QAction *entryNamed(const QMenu *menu, const QString &name)
{
    if (!menu)
        return nullptr;
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

QString selectedNodeTag(const TreeView *tree)
{
    const TreeNode node = tree ? tree->SelectedItem() : TreeNode();
    return node.isNull() ? QString() : node.Tag();
}

// An ID as the keys write it: the plain decimal number (a null parent of the root's link: "").
QString idText(const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    return trimBlanks(value.toString());
}

// The item ID of an item key (its second word, plain decimal digits), or -1. Run on every listed
// key by a refresh, so read by hand: Qt's conversion costs a buffer per call.
qint64 idOfKey(QStringView key)
{
    const char16_t *c = key.utf16();
    const char16_t *end = c + key.size();
    while (c < end && *c != u' ')
        ++c;
    if (c == end)
        return -1;
    ++c;
    qint64 id = 0;
    int digits = 0;
    for (; c < end && *c != u' '; ++c, ++digits) {
        if (*c < u'0' || *c > u'9')
            return -1;
        const int digit = *c - u'0';
        if (id > (std::numeric_limits<qint64>::max() - digit) / 10)
            return -1;
        id = id * 10 + digit;
    }
    return digits > 0 ? id : -1;
}

} // namespace

// Where a fill finds what it shows among the values it reads of each row (slots of that vector),
// resolved once at the first row.
struct ItemList::FillColumns
{
    int id = -1;
    int parentId = -1;
    int type = -1;
    int ext = -1;
    int status = -1;
    struct Cell
    {
        int value = -1; // slot in the row's values
        bool fileSize = false;
        bool byValue = false; // a number or date field: the cell gets its sort value
    };
    std::vector<Cell> cells; // by column index
};

ItemList::ItemList(frmMain &main) : QObject(&main), m_main(main)
{
    ListView *list = m_main.lvListView;
    Q_ASSERT(list);
    m_filterBox = new FilterBox(
        *main.filter, *list, [&main] { return main.rs.get(); }, this);

    connect(list, &ListView::ItemClick, this, &ItemList::onItemClick);
    connect(list, &ListView::ColumnClick, this, &ItemList::columnClicked);
    connect(list, &ListView::KeyDown, this, &ItemList::onKeyDown);
    connect(list, &ListView::KeyUp, this, [this](int, int shift) { m_shift = shift != 0; });
    connect(list, &ListView::MouseUp, this, &ItemList::onMouseUp);
    list->setAfterLabelEdit([this](ListItem item, const QString &newString, bool &cancel) {
        afterLabelEdit(item, newString, cancel);
    });
    addMenuEntries();
}

ItemList::~ItemList() = default;

void ItemList::addMenuEntries()
{
    const auto add = [this](QMenu *menu, const char *name, const QString &caption,
                            void (ItemList::*command)(), const QKeySequence &shortcut = {}) {
        if (!menu)
            return;
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, command);
    };
    add(m_main.mnuEdit, "mnuSelAll", QStringLiteral("Select &All"), &ItemList::selectAll,
        QKeySequence(Qt::CTRL | Qt::Key_A));
    add(m_main.mnuEdit, "mnuInvertSel", QStringLiteral("&Invert Selection"),
        &ItemList::invertSelection, QKeySequence(Qt::CTRL | Qt::Key_I));
    add(m_main.mnuView, "mnuArrangeIcons", QStringLiteral("Arrange &Icons"),
        &ItemList::arrangeIcons);
    add(m_main.mnuView, "mnuRefresh", QStringLiteral("&Refresh"), &ItemList::refresh);

    // Renaming in place starts only from the item menu.
    if (QMenu *menu = m_main.popmnu_file) {
        QAction *rename = menu->addAction(QStringLiteral("Rename"));
        rename->setObjectName(QStringLiteral("popmnu_file_ren"));
        connect(rename, &QAction::triggered, this, [this] { m_main.lvListView->StartLabelEdit(); });
    }
}

// ------------------------------------------------------------------ columns

void ItemList::SetColumns()
{
    ListView &list = *m_main.lvListView;
    list.setMultiSelect(true);
    list.ColumnHeadersClear();
    const qsizetype count = std::max<qsizetype>(0, m_main.strLvTitles.size() - 1);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &field = m_main.strLvTitles.at(i);
        const int width = int(ValInt(m_main.strLvTitleWidths.value(i)));
        ColumnHeader header;
        try {
            header = list.ColumnHeadersAdd(field, field, width);
        } catch (const ControlError &) {
            // A field named twice (a hand-edited list): its header text still names the field.
            header = list.ColumnHeadersAdd(QString(), field, width);
        }
        header.setSortKind(sortsByValue(field) ? ColumnSortKind::Number : ColumnSortKind::Text);
    }
    for (qsizetype j = 1; j <= count; ++j)
        list.ColumnHeaders(int(j)).setPosition(int(ValInt(m_main.strLvTitlePos.value(j - 1))));
}

void ItemList::columnClicked(int index)
{
    ListView &list = *m_main.lvListView;
    if (index < 1 || index > list.ColumnHeadersCount())
        return;
    ColumnHeader header = list.ColumnHeaders(index);
    const int column = index - 1;
    if (list.SortKey() == column)
        header.setTag(header.Tag() == u"-1" ? QStringLiteral("0") : QStringLiteral("-1"));
    const int order = header.Tag() == u"-1" ? 1 : 0;
    // Turning sorting off first makes the key and order changes one sort instead of two.
    list.setSorted(false);
    list.setSortKey(column);
    list.setSortOrder(order);
    list.setSorted(true);
}

// ------------------------------------------------------------------ the fill

void ItemList::FreshLV(const TreeNode &node)
{
    m_lastFill = {};
    ListView &list = *m_main.lvListView;
    if (node.isNull()) {
        list.Clear();
        list.Refresh();
        return;
    }
    const ListItem selected = list.SelectedItem();
    const QString rememberedKey = selected.isNull() ? QString() : selected.Key();

    db::Recordset *rs = m_main.rs.get();
    const bool open = rs && rs->isOpen();
    QString failure;
    bool stopped = false;
    // Before the rows are read: a commit of another program from here on counts as a change.
    qint64 version = -1;
    db::Connection *connection = nullptr;
    if (open) {
        try {
            connection = &m_main.Connection(myDB::SplitKey(m_listedNodeKey).libIdx);
            version = ListChanges::dataVersion(*connection);
        } catch (const std::exception &) {
            connection = nullptr;
        }
    }
    {
        // One model reset for the whole refill; a sorted list sorts once at its end.
        ListView::UpdateGuard batch(list);
        list.Clear();
        if (open)
            failure = fill(list, *rs, stopped);
        if (stopped) {
            // Stopped by the user: nothing is listed, as for a rejected condition, and the
            // result set goes, so that no later refresh runs the same query again unasked.
            list.Clear();
            rs->close();
        }
    }
    list.Refresh();
    if (!open || stopped)
        return;
    if (!failure.isEmpty()) {
        Prompts::msgBox(failure);
        return;
    }
    if (connection && version >= 0 && node.Key() == m_listedNodeKey &&
        ListChanges::start(*connection))
        m_lastFill = {true, node.Key(), rs->source(), rs->filter(), columnFields(), version};
    reselect(rememberedKey);
}

void ItemList::reselect(const QString &rememberedKey)
{
    ListView &list = *m_main.lvListView;
    try {
        const ListItem again = list.find(rememberedKey);
        if (!again.isNull()) {
            list.setSelectedItem(again);
            again.EnsureVisible();
        }
    } catch (const ControlError &) {
    }
    try {
        m_main.ShowTxt(list.SelectedItem());
    } catch (const std::exception &error) {
        qCDebug(lcItemList) << "summary after refill:" << error.what();
    }
}

QStringList ItemList::columnFields() const
{
    const ListView &list = *m_main.lvListView;
    QStringList fields;
    for (int i = 1; i <= list.ColumnHeadersCount(); ++i)
        fields << list.ColumnHeaders(i).Text();
    return fields;
}

bool ItemList::refreshChanged(const TreeNode &node)
{
    // Used once: a full fill notes itself again, and so does a refresh that succeeds here.
    const LastFill last = std::exchange(m_lastFill, LastFill());
    try {
        db::Recordset *rs = m_main.rs.get();
        if (!last.valid || node.isNull() || !rs || !rs->isOpen())
            return false;
        if (node.Key() != last.nodeKey || m_listedNodeKey != last.nodeKey)
            return false;
        const QString tag = node.Tag();
        // Saved-query criteria may read other rows (or today's date); so may a subquery in the
        // filter: only a full refill answers for those.
        if (tag.startsWith(u"SER") || last.filter.contains(u"select", Qt::CaseInsensitive))
            return false;
        if (rs->source() != last.source || rs->filter() != last.filter ||
            columnFields() != last.fields)
            return false;
        const myDB::KeyParts parts = myDB::SplitKey(last.nodeKey);
        if (last.source !=
            QLatin1String(ItemQueryBase) + nodeCondition(tag, parts.itemId, QDate()).condition)
            return false;
        db::Connection &connection = m_main.Connection(parts.libIdx);
        const ListChanges::Delta delta = ListChanges::take(connection, last.dataVersion);
        if (!delta.complete || !applyChanges(node, *rs, delta.ids))
            return false;
        if (rs->isOpen())
            m_lastFill = last;
        return true;
    } catch (const std::exception &error) {
        qCDebug(lcItemList) << "refresh of the changed items declined:" << error.what();
        return false;
    }
}

bool ItemList::applyChanges(const TreeNode &node, db::Recordset &rs, const std::vector<qint64> &ids)
{
    ListView &list = *m_main.lvListView;
    const ListItem selected = list.SelectedItem();
    const QString rememberedKey = selected.isNull() ? QString() : selected.Key();
    if (ids.empty()) {
        reselect(rememberedKey);
        return true;
    }
    QString condition = QStringLiteral("ID IN (");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            condition += u',';
        condition += QString::number(ids[i]);
    }
    condition += u')';
    if (!rs.filter().isEmpty())
        condition = u'(' % rs.filter() % QStringLiteral(") AND ") % condition;
    db::Recordset changed;
    const myDB::KeyParts parts = myDB::SplitKey(node.Key());
    changed.open(rs.source(), m_main.Connection(parts.libIdx), db::CursorType::ForwardOnly,
                 db::LockType::ReadOnly);
    changed.setFilter(condition);

    std::vector<ListItem> added;
    QString failure;
    bool stopped = false;
    bool unreadable = false; // a key whose ID this cannot tell: the full refill decides
    {
        ListView::UpdateGuard batch(list);
        list.RemoveWhere([&ids, &unreadable](QStringView key) {
            const qint64 id = idOfKey(key);
            unreadable = unreadable || id < 0;
            return std::binary_search(ids.begin(), ids.end(), id);
        });
        if (!unreadable)
            failure = fill(list, changed, stopped, &added);
        if (stopped) {
            // As a full refill the user stops: nothing listed, `rs` closed.
            list.Clear();
            rs.close();
        }
    }
    list.Refresh();
    if (stopped)
        return true;
    if (!failure.isEmpty() || unreadable)
        return false; // the full refill shows the message
    for (const ListItem &item : added) {
        if (list.hasSortTie(item))
            return false;
    }
    reselect(rememberedKey);
    return true;
}

QString ItemList::fill(ListView &list, db::Recordset &rs, bool &stopped,
                       std::vector<ListItem> *added)
{
    try {
        // The rows are links of the listed node's library.
        const qint16 libIdx = myDB::SplitKey(m_listedNodeKey).libIdx;
        rs.moveFirst();
        if (rs.isEOF())
            return {};

        // Field indexes once per fill. A name the rows lack is read by name once, so that the
        // engine's own error is the one reported, at the first row.
        const auto resolve = [&rs](const QString &name) {
            const int index = rs.fieldIndex(name);
            if (index < 0)
                rs.value(name); // throws DbError naming the field
            return index;
        };
        // Every field the fill shows is read once per row, even when two columns name it.
        std::vector<int> fields;
        const auto slotOf = [&](const QString &name) {
            const int index = resolve(name);
            const auto at = std::find(fields.begin(), fields.end(), index);
            if (at != fields.end())
                return int(at - fields.begin());
            fields.push_back(index);
            return int(fields.size()) - 1;
        };
        FillColumns columns;
        columns.id = slotOf(QStringLiteral("ID"));
        columns.parentId = slotOf(QStringLiteral("ParentID"));
        columns.type = slotOf(QStringLiteral("type"));
        columns.ext = slotOf(QStringLiteral("ext"));
        columns.status = slotOf(QStringLiteral("status"));
        const int columnCount = list.ColumnHeadersCount();
        columns.cells.reserve(size_t(std::max(1, columnCount)));
        for (int i = 1; i <= columnCount; ++i) {
            const ColumnHeader header = list.ColumnHeaders(i);
            const QString field = header.Text();
            const bool byValue = sortsByValue(field);
            // Numbers and dates sort by their values, whoever made the column.
            header.setSortKind(byValue ? ColumnSortKind::Number : ColumnSortKind::Text);
            columns.cells.push_back({slotOf(field), isFileSizeField(field), byValue});
        }
        std::vector<QVariant> values(fields.size());
        const auto cellText = [&values](const FillColumns::Cell &cell) {
            const QVariant &value = values[size_t(cell.value)];
            return cell.fileSize ? kilobyteText(value) : fieldText(value);
        };

        const QString fileType = QStringLiteral("FIL");
        const QColor blue(Qt::blue);
        const QColor red(Qt::red);
        for (; !rs.isEOF(); rs.moveNext()) {
            for (size_t k = 0; k < fields.size(); ++k)
                values[k] = rs.value(fields[k]);
            const QString key = myDB::ItemKey(libIdx, idText(values[size_t(columns.id)]),
                                              idText(values[size_t(columns.parentId)]));
            const QString tag = trimBlanks(values[size_t(columns.type)].toString());
            const QString icon =
                tag == fileType
                    ? QString(u"*." % trimBlanks(values[size_t(columns.ext)].toString()))
                    : myDB::IconKey(tag);
            const QString text = columns.cells.empty() ? QString() : cellText(columns.cells[0]);
            ListItem item = addItem(list, key, text, icon);
            if (added)
                added->push_back(item);
            for (size_t i = 0; i < columns.cells.size(); ++i) {
                const FillColumns::Cell &cell = columns.cells[i];
                if (i > 0)
                    item.setSubItems(int(i), cellText(cell));
                if (cell.byValue)
                    item.setSortValue(int(i), sortValue(values[size_t(cell.value)]));
            }
            item.setTag(tag);
            switch (statusLook(values[size_t(columns.status)])) {
            case StatusLook::Blue:
                item.setForeColor(blue);
                break;
            case StatusLook::Red:
                item.setForeColor(red);
                break;
            case StatusLook::RedBold:
                item.setForeColor(red);
                item.setBold(true);
                break;
            case StatusLook::Normal:
                break;
            }
        }
    } catch (const db::DbError &error) {
        stopped = error.isQueryStopped();
        return stopped ? QString() : error.message();
    } catch (const ControlError &error) {
        return controlMessage(error);
    }
    return {};
}

ListItem ItemList::addItem(ListView &list, const QString &key, const QString &text,
                           const QString &icon)
{
    try {
        return list.Add(key, text, icon, icon);
    } catch (const ControlError &error) {
        // A file type listed for the first time in this run: fetch its icon once, keep it in
        // both image lists under its key, and assign again.
        if (error.number() != ControlError::ElementNotFound || !icon.startsWith(u"*."))
            throw;
        addFileTypeIcon(icon);
        return list.Add(key, text, icon, icon);
    }
}

void ItemList::addFileTypeIcon(const QString &key)
{
    const QIcon icon = APIStuff::instance().fileTypeIcon(key.mid(2));
    if (m_main.imgsmall && !m_main.imgsmall->contains(key))
        m_main.imgsmall->Add(key, icon);
    if (m_main.imglarg && !m_main.imglarg->contains(key))
        m_main.imglarg->Add(key, icon);
}

// ------------------------------------------------------------------ renaming

void ItemList::afterLabelEdit(const ListItem &item, const QString &newString, bool &cancel)
{
    if (newString.isEmpty()) {
        Prompts::msgBox(QStringLiteral("Name can't be empty!"));
        cancel = true;
        return;
    }
    try {
        const QString key = item.Key();
        const myDB::KeyParts parts = myDB::SplitKey(key);
        // RenameItem reports its own failures ("Bad name:" ...); the item keeps the new text,
        // and the status bar says why the name was not stored (a locked library, say).
        const QString failure =
            myDB::RenameItem(m_main.Connection(parts.libIdx), parts.itemId, newString);
        if (!failure.isEmpty())
            m_main.setStatusText(failure);
        const QString tag = item.Tag();
        if (tag == u"GRO" || tag == u"SER") {
            const TreeNode node = m_main.tvTreeView->find(myDB::NodeKeyOf(key));
            if (!node.isNull())
                node.setText(newString);
        }
    } catch (const db::DbError &error) {
        Prompts::msgBox(error.message());
    } catch (const ControlError &error) {
        Prompts::msgBox(controlMessage(error));
    }
}

// ------------------------------------------------------------------ clicks, keys, menus

void ItemList::onItemClick(const ListItem &item)
{
    // A click with a modifier held extends the selection; it shows no summary.
    if (m_shift)
        return;
    m_main.ShowTxt(item);
    const TreeNode node = m_main.tvTreeView->SelectedItem();
    m_main.history().recordVisit(node.isNull() ? QString() : node.Key(), item.Key());
}

void ItemList::onKeyDown(int keyCode, int shift)
{
    m_shift = shift != 0;
    switch (keyCode) {
    case KeyCode::Return:
        if (m_main.lvListView->SelectedItem().isNull()) {
            Prompts::msgBox(QStringLiteral("debug"));
        } else if (QAction *open =
                       entryNamed(m_main.popmnu_file, QStringLiteral("popmnu_file_open"))) {
            open->trigger();
        }
        break;
    case KeyCode::Back:
        if (m_shift)
            m_main.Forward();
        else
            m_main.Back();
        break;
    case KeyCode::F2: {
        // Renames the selected item as F2 renames the tree's selected node: where the item menu
        // would offer its "Rename" for that item.
        const ListItem selected = m_main.lvListView->SelectedItem();
        QAction *rename = entryNamed(m_main.popmnu_file, QStringLiteral("popmnu_file_ren"));
        if (!selected.isNull() && rename && rename->isEnabled() &&
            contextMenuFor(selected) == m_main.popmnu_file)
            rename->trigger();
        break;
    }
    case KeyCode::Delete:
        // The item menu's "Delete", once that command exists.
        if (QAction *del = entryNamed(m_main.popmnu_file, QStringLiteral("popmnu_file_del")))
            del->trigger();
        break;
    default:
        break;
    }
}

QMenu *ItemList::contextMenuFor(const ListItem &item) const
{
    const QString nodeTag = selectedNodeTag(m_main.tvTreeView);
    if (item.isNull())
        return nodeTag == u"GRO" ? m_main.popmnu_lvns : nullptr;
    if (nodeTag == u"REC")
        return m_main.popmnu_recyin;
    const QString tag = item.Tag();
    if (tag == u"FIL" || tag == u"NOT" || tag == u"GRO" || tag == u"SER")
        return m_main.popmnu_file;
    return nullptr;
}

void ItemList::onMouseUp(int button, int, int x, int y)
{
    if (button != MouseButtonCode::Right)
        return;
    ListView &list = *m_main.lvListView;
    const ListItem item = list.HitTest(x, y);
    // The item under the pointer joins the selection as the selected item (a right press on an
    // unselected item has already made it the only one); the background clears the selection.
    if (item.isNull())
        list.setSelectedItem(ListItem());
    else
        item.setSelected(true);
    QMenu *menu = contextMenuFor(item);
    arrangeMenu(menu); // entries added since the window was built take their place
    if (!hasVisibleEntry(menu))
        return;
    menu->popup(QCursor::pos());
}

// ------------------------------------------------------------------ commands

void ItemList::selectAll()
{
    ListView &list = *m_main.lvListView;
    list.SelectAll();
    m_main.setStatusText(QString::number(list.Count()) + QStringLiteral(" items are selected"));
}

void ItemList::invertSelection()
{
    m_main.lvListView->InvertSelection();
}

void ItemList::arrangeIcons()
{
    m_main.lvListView->Arrange();
}

void ItemList::refresh()
{
    FreshLV(m_main.tvTreeView->SelectedItem());
}

} // namespace zelvik
