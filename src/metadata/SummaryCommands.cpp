/*
 * Opens the summary window and the note editor and keeps at most one of each. Menu and toolbar
 * actions collect item keys from the list or the tree, and showSummary() hands them to the open
 * window or to a new one. Both windows get their key first, then load, and are shown only if
 * loading succeeds. They are held by QPointer, so a destroyed window reads as null and the next
 * request makes a new one. Changes they report go on as libraryChanged, and renames go straight to
 * the tree.
 */
#include "metadata/SummaryCommands.h"

#include "metadata/frmNewSummary.h"
#include "metadata/frmNote.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ListItem.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "store/Naming.h"

#include <QAction>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

Q_LOGGING_CATEGORY(lcSummaryCommands, "zelvik.metadata.commands")

namespace zelvik {

namespace {
// QMenu::addAction() creates the action with the menu as its owner, so callers need only connect
// it.
QAction *addEntry(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

SummaryCommands::SummaryCommands(const Context &context, QObject *parent)
    : QObject(parent), m_context(context)
{
    // A menu or toolbar that is null in the context is skipped, and the commands work without its
    // entry.
    if (m_context.itemMenu)
        connect(addEntry(m_context.itemMenu, "popmnu_file_sum", QStringLiteral("Summary")),
                &QAction::triggered, this, &SummaryCommands::summaryFromList);
    if (m_context.editMenu) {
        QAction *edit = addEntry(m_context.editMenu, "mnuEditSummary", QStringLiteral("Summary"));
        edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        // With application scope the shortcut also works while another window of the program, such
        // as the note editor, is active.
        edit->setShortcutContext(Qt::ApplicationShortcut);
        connect(edit, &QAction::triggered, this, &SummaryCommands::summaryFromList);
    }
    if (m_context.collectionMenu)
        connect(addEntry(m_context.collectionMenu, "mnupop_tv_summary", QStringLiteral("Summary")),
                &QAction::triggered, this, &SummaryCommands::summaryFromTree);
    if (QToolBar *bar = m_context.toolBar) {
        auto *properties = new QAction(bar->style()->standardIcon(QStyle::SP_FileDialogInfoView),
                                       QStringLiteral("Properties"), bar);
        properties->setObjectName(QStringLiteral("Properties"));
        properties->setToolTip(QStringLiteral("show file Properties"));
        // After "Forward", before the separator that starts the view buttons.
        const QList<QAction *> actions = bar->actions();
        // With Back, Forward and a separator at 0 to 2, the separator is picked and the button
        // lands between it and Forward. If Forward is missing or last, this stays null and
        // insertAction() appends the button.
        QAction *before = nullptr;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->objectName() == u"Forward" && i + 1 < actions.size())
                before = actions.at(i + 1);
        }
        bar->insertAction(before, properties);
        connect(properties, &QAction::triggered, this, &SummaryCommands::summaryFromList);
    }
}

SummaryCommands::~SummaryCommands() = default;

void SummaryCommands::summaryFromList()
{
    QString keys;
    try {
        // Two selected items with keys K1 and K2 give "K1;K2;". If reading any of them fails, the
        // command stops, so no summary opens on part of the selection.
        const QList<ListItem> selected = m_context.list.selectedItems();
        for (const ListItem &item : selected)
            keys += item.Key() + u';';
    } catch (const ControlError &error) {
        qCWarning(lcSummaryCommands) << "reading the selected items:" << error.what();
        return;
    }
    if (keys.isEmpty())
        return;
    showSummary(keys);
}

void SummaryCommands::summaryFromTree()
{
    const TreeNode node = m_context.tree.SelectedItem();
    if (node.isNull())
        return;
    showSummary(node.Key());
}

void SummaryCommands::showSummary(const QString &key)
{
    if (m_summary) {
        // Never the boxes of one item set with the keys of another: unchanged boxes are filled
        // anew, edited ones keep their own items.
        if (!m_summary->changed()) {
            // The new key has to be in place before Form_Load(), as for a new window below. An
            // edited window skips both steps and keeps its own key.
            m_summary->myKey = key;
            if (!m_summary->Form_Load()) {
                m_summary->cmdCancel_Click();
                return;
            }
        }
        // Inside the child area the window's parent is its QMdiSubWindow, and that is what must be
        // activated. As a top-level window the cast gives null and the window itself is raised.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(m_summary->parentWidget())) {
            sub->mdiArea()->setActiveSubWindow(sub);
            sub->showMaximized();
        } else {
            m_summary->raise();
            m_summary->activateWindow();
        }
        return;
    }
    auto *window = new frmNewSummary(m_context.libraries, m_context.storePaneEdits);
    window->myKey = key;
    // Connected before loading, so that a signal sent during Form_Load() is not lost.
    connect(window, &frmNewSummary::libraryChanged, this, &SummaryCommands::libraryChanged);
    connect(window, &frmNewSummary::itemRenamed, this, &SummaryCommands::renameNode);
    // The window has no parent yet and was never shown, so it must be deleted here. m_summary is
    // set only after this point, and a failed load leaves no window that counts as open.
    if (!window->Form_Load()) {
        delete window;
        return;
    }
    m_summary = window;
    // Either the accessor or the area it returns may be missing; both lead to the top-level window
    // below.
    if (QMdiArea *area = m_context.area ? m_context.area() : nullptr) {
        // Like the main window: maximised, without title bar or control box.
        QMdiSubWindow *sub = area->addSubWindow(window, Qt::FramelessWindowHint);
        sub->setObjectName(QStringLiteral("frmNewSummaryWindow"));
        // The subwindow owns the summary window, so closing it destroys both and sets m_summary to
        // null. Without this attribute a closed window would still count as open.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setSystemMenu(nullptr);
        sub->showMaximized();
        area->setActiveSubWindow(sub);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
}

void SummaryCommands::renameNode(qint16 libIdx, const QString &id, const QString &name)
{
    // The item may have no node in the tree, in which case there is no label to change.
    const TreeNode node = m_context.tree.find(myDB::NodeKey(libIdx, id));
    if (node.isNull())
        return;
    try {
        node.setText(name);
    } catch (const ControlError &error) {
        qCWarning(lcSummaryCommands) << "renaming the node of" << id << error.what();
    }
}

void SummaryCommands::openNote(const QString &itemKey)
{
    if (!m_note) {
        // Without a font accessor the editor is given an empty font name.
        auto *editor =
            new frmNote(m_context.libraries, m_context.font ? m_context.font() : QString(),
                        m_context.storePaneEdits, m_context.owner);
        editor->myKey = itemKey;
        connect(editor, &frmNote::saved, this, &SummaryCommands::libraryChanged);
        // As with the summary window, m_note is set only after a successful load, so a failed one
        // can be tried again with a new editor.
        if (!editor->Form_Load()) {
            delete editor;
            return;
        }
        m_note = editor;
    }
    m_note->show();
    m_note->setGeometry(100, 100, 500, 500);
    m_note->raise();
    m_note->activateWindow();
}

void SummaryCommands::closeForExit()
{
    if (m_note)
        m_note->closeForExit();
}

} // namespace zelvik
