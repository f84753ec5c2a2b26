/*
 * Turns menu commands into exports and reports their outcome in message boxes and status texts.
 * Both folder exports follow one order: ask for a folder, build a relay and an exporter that live
 * for that command alone, hand over entries whose names are already made up, call finish(), then
 * show a failure and the total. The summary export needs no exporter and writes its single file
 * through files::writeFileAtomically().
 */
#include "files/ExportCommands.h"

#include "files/Exporter.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcExportCommands, "zelvik.files.export.commands")

namespace zelvik {

namespace {

// Forwards the exporter's status texts to the window.
class StatusRelay : public files::ExportObserver
{
public:
    explicit StatusRelay(std::function<void(const QString &)> show) : m_show(std::move(show)) {}
    // Runs on the exporting thread; the exporter's flushing thread sends no status texts, so the
    // callback may emit a signal to the window directly.
    void statusText(const QString &text) override { m_show(text); }

private:
    std::function<void(const QString &)> m_show;
};

QAction *addAction(QMenu *menu, const char *name, const QString &caption)
{
    // The menu is the parent because QMenu::addAction() does not take ownership of an existing
    // action.
    auto *action = new QAction(caption, menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    return action;
}

void reportFailure(const files::Exporter &exporter)
{
    // The exporter keeps its first failure and ignores later entries, so one check after finish()
    // covers the whole run.
    if (exporter.failure())
        Prompts::msgBox(exporter.failure()->message(), MsgButtons::OK, {}, MsgIcon::Warning);
}

} // namespace

ExportCommands::ExportCommands(LibraryRegister &libraries, TreeView &tree, ListView &list,
                               const Menus &menus, std::function<db::Recordset *()> rs,
                               std::function<QString()> summaryText, QWidget *buttonParent,
                               QObject *parent)
    : QObject(parent), m_libraries(libraries), m_tree(tree), m_list(list), m_rs(std::move(rs)),
      m_summaryText(std::move(summaryText))
{
    setObjectName(QStringLiteral("ExportCommands"));
    // addAction() uses each menu at once, so null pointers must be caught before the first call.
    Q_ASSERT(menus.item && menus.collection && menus.tools && buttonParent);

    connect(addAction(menus.item, "popmnu_file_export", QStringLiteral("Export ...")),
            &QAction::triggered, this, &ExportCommands::exportSelected);
    connect(
        addAction(menus.collection, "mnupop_tv_export", QStringLiteral("Export Collection ...")),
        &QAction::triggered, this, &ExportCommands::exportCollection);

    m_expnCmd = new QPushButton(QStringLiteral("Export Note"), buttonParent);
    m_expnCmd->setObjectName(QStringLiteral("expnCmd"));
    m_expnCmd->hide();
    connect(m_expnCmd, &QPushButton::clicked, this, &ExportCommands::exportSummary);
    // click() also works on a hidden button, so the menu entry and the button share one path to
    // exportSummary().
    connect(addAction(menus.tools, "mnuTools_exp_note", QStringLiteral("Exorpt Note")),
            &QAction::triggered, m_expnCmd, &QPushButton::click);
}

QString ExportCommands::chooseFolder()
{
    QString folder = Prompts::instance().browseFolder(
        QStringLiteral("Select one directory"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // The exporter appends names directly to the folder: "/home/u/out/" + "7_a.pdf". An empty
    // result must stay empty, since adding a slash would turn a cancelled dialog into the root
    // directory.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void ExportCommands::exportSelected()
{
    QStringList ids;
    qint16 libIdx = 0;
    try {
        // List items are numbered from 1, so Count() itself is a valid index.
        for (int i = 1; i <= m_list.Count(); ++i) {
            const ListItem item = m_list.ListItems(i);
            const QString tag = item.Tag();
            if (!item.Selected() || (tag != u"NOT" && tag != u"FIL" && tag != u"GRO"))
                continue;
            const myDB::KeyParts parts = myDB::SplitKey(item.Key());
            libIdx = parts.libIdx;
            ids << parts.itemId;
        }
    } catch (const std::exception &e) { // a key that does not split: nothing to export
        qCInfo(lcExportCommands) << "Export ended:" << e.what();
        return;
    }
    if (ids.isEmpty()) {
        Prompts::msgBox(QStringLiteral("No files or collections are selected!"));
        return;
    }
    db::Recordset *rs = m_rs();
    try {
        // The comma expression moves to the first row only once the set is known to be non-null
        // and open.
        if (!rs || !rs->isOpen() || (rs->moveFirst(), rs->isEOF())) {
            Prompts::msgBox(QStringLiteral("Error"));
            return;
        }
        const QString folder = chooseFolder();
        if (folder.isEmpty())
            return;
        // Declared before the exporter, which keeps a pointer to it, and therefore destroyed after
        // it.
        StatusRelay relay([this](const QString &text) { Q_EMIT statusTextChanged(text); });
        files::Exporter exporter(m_libraries.Connection(libIdx), m_libraries.Path(libIdx), &relay);
        // The exporter refuses to overwrite a file or folder that is or contains one of these
        // libraries.
        exporter.setOpenLibraries(m_libraries.openPaths());
        for (const QString &id : ids) {
            // The IDs come in list order, which need not be the row order, so each search starts
            // again from the first row.
            rs->moveFirst();
            rs->find(QStringLiteral("ID=") + id);
            if (rs->isEOF()) {
                // Puts the files already written into place; otherwise the exporter's destructor
                // would remove those still waiting.
                exporter.finish();
                reportFailure(exporter);
                Prompts::msgBox(QStringLiteral("err"));
                return;
            }
            const QString ext = files::trimSpaces(rs->value(QStringLiteral("ext")).toString());
            const QString name =
                files::exportName(id, rs->value(QStringLiteral("Name")).toString(), ext);
            Q_EMIT statusTextChanged(QStringLiteral("Exporting ") + name);
            // The type comes from the row, not the list tag, and decides how the exporter treats
            // the entry. After a failure this call returns 0 at once, so the loop may run on.
            exporter.exportItem(
                {id, files::trimSpaces(rs->value(QStringLiteral("Type")).toString()), ext, name},
                folder);
        }
        // Must precede exported(), which counts a file only once it has its final name. With three
        // notes and the default batch of 64, the total is 0 before this call and 3 after it.
        exporter.finish();
        reportFailure(exporter);
        Prompts::msgBox(QString::number(exporter.exported()) +
                        QStringLiteral(" items have been exported"));
        Q_EMIT statusTextChanged(QStringLiteral("Done"));
    } catch (const db::DbError &e) {
        // The exporter is already destroyed here and has dropped its unplaced files. Database
        // errors inside exportItem() do not arrive here, as it records them as its failure.
        Prompts::msgBox(e.message());
    }
}

void ExportCommands::exportCollection()
{
    // Works on the tree's node alone; the list's result set is not consulted.
    const TreeNode node = m_tree.SelectedItem();
    if (node.isNull() || node.Tag().left(3) != u"GRO")
        return;
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    try {
        const myDB::KeyParts parts = myDB::SplitKey(node.Key());
        StatusRelay relay([this](const QString &text) { Q_EMIT statusTextChanged(text); });
        files::Exporter exporter(m_libraries.Connection(parts.libIdx),
                                 m_libraries.Path(parts.libIdx), &relay);
        exporter.setOpenLibraries(m_libraries.openPaths());
        // The exporter reads the children itself and descends into nested collections. Each folder
        // it creates counts too, so a collection of two files gives a total of 3.
        exporter.exportItem({parts.itemId, QStringLiteral("GRO"), QString(),
                             files::collectionFolderName(parts.itemId, node.Text())},
                            folder);
        exporter.finish();
        reportFailure(exporter);
        Prompts::msgBox(QString::number(exporter.exported()) +
                            QStringLiteral(" items are exported"),
                        MsgButtons::OK, QStringLiteral("Message"));
        Q_EMIT statusTextChanged(QStringLiteral("Done"));
    } catch (const db::DbError &e) {
        Prompts::msgBox(e.message());
    }
}

void ExportCommands::exportSummary()
{
    const QString path = Prompts::instance().saveFile(
        QStringLiteral("Save as"), QString(), APIStuff::instance().programFolder(), QString());
    if (path.isEmpty())
        return;
    // The line end is added even to an empty text, which gives a file of two bytes.
    const QByteArray bytes = (m_summaryText() + QStringLiteral("\r\n")).toUtf8();
    // A returned value means failure. The text goes to a separate part first, so a failed write
    // leaves an existing file at the path as it was.
    if (const auto failure = files::writeFileAtomically(path, bytes)) {
        Prompts::msgBox(failure->message(), MsgButtons::OK, {}, MsgIcon::Warning);
        return;
    }
    Prompts::msgBox(QStringLiteral("export summary finished!"), MsgButtons::OK, {},
                    MsgIcon::Information);
}

} // namespace zelvik
