// frmMain's widgets, menus and components; the load and unload are in frmMainLifecycle.cpp.
#include "shell/frmMain.h"

#include "browse/LibraryTree.h"
#include "shell/MainFrame.h"
#include "shell/MenuLayout.h"
#include "shell/PaneLayout.h"
#include "shell/QueryBusy.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/ListView.h"
#include "shell/controls/StandardImages.h"
#include "shell/controls/TreeView.h"
#include "store/LibraryCommands.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zelvik {

namespace {
// The menu becomes a child of `owner`, so the window's destructor deletes it with its other
// widgets. The object name is a runtime lookup key, kept separate from the visible title. Context
// menus leave the title empty.
QMenu *makeMenu(QWidget *owner, const char *name, const QString &title = {})
{
    auto *menu = new QMenu(title, owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Closes the label editor open in `view`, if any, through its own Escape handling, so that the
// view and its control see an edit ended without a text.
void cancelLabelEditIn(QAbstractItemView *view)
{
    // A missing view counts as having nothing to cancel, so the caller need not test first.
    if (!view)
        return;
    // Only direct children of the viewport are taken. Widgets nested inside an editor are not
    // listed, so they get no key stroke of their own. The list is a copy, so deleting an editor
    // during the loop does not disturb the iteration.
    const auto editors = view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        if (editor->isHidden())
            continue; // an editor already released, waiting for its deletion
        // The whole key stroke, so that nothing waits for the release of a key that ended an
        // edit.
        QPointer<QWidget> target = editor;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key at once, before returning, so the edit ends during this call
        // and not at some later turn of the event loop. Handling the press may delete the editor.
        // The QPointer then turns null, and the release below is skipped instead of being sent to
        // a dangling pointer.
        QCoreApplication::sendEvent(target, &press);
        if (target) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &release);
        }
    }
}

// The menu owns the new action, and the window owns the menu. That chain lets the constructor find
// the action with a recursive findChild on the window, by the name set here.
QAction *addEntry(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

frmMain::frmMain(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // The fields the column and summary choosers offer (set up at start, before the load).
    fieldList = QStringLiteral("name;ext;path;CreateDate;ImportDate;linknum;type;author;subject;"
                               "keywords;comments;Abstract;Note;status;publisher;FileModifyDate;"
                               "FileSize;");
    // The register and the image lists come first because buildWidgets() passes the image pointers
    // on to the tree and the list. `imgsmall` and `imglarg` only borrow; the unique_ptr members
    // own the lists.
    m_register = std::make_unique<LibraryRegister>();
    m_smallImages = std::make_unique<ImageList>(makeStandardSmallImages());
    m_largeImages = std::make_unique<ImageList>(makeStandardLargeImages());
    imgsmall = m_smallImages.get();
    imglarg = m_largeImages.get();

    // The order matters. buildToolBar() adds the view entries to `mnuView`, which buildMenus()
    // creates, and the connections further down look up actions that must already exist.
    buildWidgets();
    buildMenus();
    buildToolBar();
    buildStatusBar();

    m_libraryTree = new LibraryTree(*this);
    m_libraryCommands = new LibraryCommands(*this);
    // The lookup goes by object name, so the string must match the one given in buildMenus()
    // letter for letter. A misspelt name still compiles: findChild returns null, connect prints a
    // warning at run time, and the entry does nothing when clicked.
    connect(findChild<QAction *>(QStringLiteral("mnuFileNewLib")), &QAction::triggered,
            m_libraryCommands, &LibraryCommands::newLibrary);
    connect(findChild<QAction *>(QStringLiteral("mnuFileOpenLib")), &QAction::triggered,
            m_libraryCommands, &LibraryCommands::openLibrary);
    connect(findChild<QAction *>(QStringLiteral("mnupop_lib_new")), &QAction::triggered,
            m_libraryCommands, &LibraryCommands::newLibrary);
    connect(findChild<QAction *>(QStringLiteral("mnupop_lib_open")), &QAction::triggered,
            m_libraryCommands, &LibraryCommands::openLibrary);
    connect(findChild<QAction *>(QStringLiteral("mnupop_lib_rm")), &QAction::triggered,
            m_libraryCommands, &LibraryCommands::closeLibrary);
    connect(findChild<QAction *>(QStringLiteral("mnupop_lib_optmp")), &QAction::triggered,
            m_libraryCommands, &LibraryCommands::openTemporaryDirectory);
    // Rename stands in three context menus (library root, collection, saved query) under three
    // names, and all three start the same rename in the tree.
    for (const char *rename : {"mnupop_lib_ren", "mnupop_tv_ren", "popmnu_ser_ren"}) {
        connect(findChild<QAction *>(QString::fromLatin1(rename)), &QAction::triggered,
                m_libraryTree, &LibraryTree::startRename);
    }
    // "&Close" unloads the window and closes the frame, which ends the program: an unloaded
    // frmMain is not loaded again, so an empty frame left behind the tray icon would serve nothing.
    connect(findChild<QAction *>(QStringLiteral("mnuFileClose")), &QAction::triggered, this,
            [this] {
                // The unload runs before the frame closes. Closing the frame asks for the unload
                // again, which is harmless because a second call does nothing. `m_frame` is null
                // until Form_Load has run, hence the test.
                Form_Unload();
                if (m_frame)
                    m_frame->close();
            });

    setupBrowse();
    setupFiles();
    setupCollections();
    setupSummary();
    setupSearch();
    setupMaintenance();
    setupLibraryCheck();
    setupChoosers();
    setupHelp();
    setupGarbage();
    setupExport();
    setupUpdate();
    setupLayout();
    setupCombining();
    setupRecycleBin();
    setupDuplicates();
    setupFullText();
    setupKeyboard();
    // The context menus take the make-up of their table whatever order the setups ran in.
    for (QMenu *menu : {mnupop_tv_ns, mnupop_lib, mnupop_tv, popmnu_recy, popmnu_ser, popmnu_lvns,
                        popmnu_file, popmnu_recyin, mnuView})
        arrangeMenu(menu);
}

frmMain::~frmMain()
{
    // `rs` is declared before `m_register`, and members are destroyed in reverse order, so without
    // this call the result set would outlive the register and its connections. The children are
    // likewise deleted here by hand: left to the QWidget base destructor, they would go after the
    // members they point at.
    closeRs();
    // The components go first, while the widgets they watch still exist; then the widgets, before
    // the image lists and the register they point at.
    const auto components = [this] {
        QList<QObject *> found;
        for (QObject *child : children()) {
            // What passes this filter is the direct children that are neither widgets nor layouts:
            // the components, the clock timer and the action groups. Menu entries are children of
            // their menus and go with them.
            if (!child->isWidgetType() && !qobject_cast<QLayout *>(child))
                found << child;
        }
        return found;
    };
    // The list is built again after each deletion, since a component's destructor may delete one
    // of its siblings, and a list taken once would then hold a dangling pointer.
    for (QList<QObject *> pending = components(); !pending.isEmpty(); pending = components())
        delete pending.constFirst();
    // The widgets and the layout remain. The first child is read afresh each time for the same
    // reason: deleting one may remove others.
    while (!children().isEmpty())
        delete children().constFirst();
}

void frmMain::cancelLabelEdits()
{
    // The list control has two views, and both are visited whatever the view mode, so an editor is
    // found in whichever of them holds it.
    cancelLabelEditIn(tvTreeView->view());
    cancelLabelEditIn(lvListView->iconView());
    cancelLabelEditIn(lvListView->detailsView());
}

qint16 frmMain::selectedOpenLibrary() const
{
    const TreeNode selected = tvTreeView->SelectedItem();
    if (selected.isNull())
        return -1;
    try {
        // A key that cannot be split into a library index throws, and the catch below turns that
        // into -1. Callers thus have one value to test for no selection, a foreign key and a
        // closed library.
        const qint16 libIdx = myDB::SplitKey(selected.Key()).libIdx;
        return m_register->isOpen(libIdx) ? libIdx : qint16(-1);
    } catch (const db::DbError &) {
        return -1;
    }
}

void frmMain::buildWidgets()
{
    auto *picLeft = new QWidget(this);
    picLeft->setObjectName(QStringLiteral("picLeft"));
    tvTreeView = new TreeView(picLeft);
    tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
    tvTreeView->setImageList(imgsmall);
    cmdSetting = new QPushButton(QStringLiteral("Settings"), picLeft);
    cmdSetting->setObjectName(QStringLiteral("cmdSetting"));
    // Hidden until the combining modes attach their menu to it.
    cmdSetting->hide();
    // A layout built with a widget as its argument installs itself on that widget. The stretch of
    // 1 gives the tree all the spare height, while the button keeps its own.
    auto *leftLayout = new QVBoxLayout(picLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tvTreeView, 1);
    leftLayout->addWidget(cmdSetting);

    auto *picCenter = new QWidget(this);
    picCenter->setObjectName(QStringLiteral("picCenter"));
    filter = new QComboBox(picCenter);
    filter->setObjectName(QStringLiteral("filter"));
    filter->setEditable(true);
    lvListView = new ListView(picCenter);
    lvListView->setObjectName(QStringLiteral("lvListView"));
    lvListView->setIcons(imglarg);
    lvListView->setSmallIcons(imgsmall);
    auto *centerLayout = new QVBoxLayout(picCenter);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->addWidget(filter);
    centerLayout->addWidget(lvListView, 1);

    auto *picRight = new QWidget(this);
    picRight->setObjectName(QStringLiteral("picRight"));
    cb1 = new QComboBox(picRight);
    cb1->setObjectName(QStringLiteral("cb1"));
    cmdGo = new QToolButton(picRight);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdGo->setText(QStringLiteral("Go"));
    RTB = new QTextEdit(picRight);
    RTB->setObjectName(QStringLiteral("RTB"));
    // This row is built without a parent; addLayout() below hands it to `rightLayout`, which then
    // owns it.
    auto *rightTop = new QHBoxLayout;
    rightTop->addWidget(cb1, 1);
    rightTop->addWidget(cmdGo);
    auto *rightLayout = new QVBoxLayout(picRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(rightTop);
    rightLayout->addWidget(RTB, 1);

    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setSizeGripEnabled(false);

    // PaneLayout takes the three panes and supplies the container that holds them. It is created
    // before the window's own layout because that container goes in between the tool bar and the
    // status bar, with all the spare height.
    m_paneLayout = new PaneLayout(this, picLeft, picCenter, picRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbToolBar);
    layout->addWidget(m_paneLayout->container(), 1);
    layout->addWidget(sbMain);
}

// Menus given a title belong to the menu bar, the untitled ones are context menus. Some are left
// empty here and are filled by the setup functions later in the constructor.
void frmMain::buildMenus()
{
    mnuFile = makeMenu(this, "mnuFile", QStringLiteral("&File"));
    addEntry(mnuFile, "mnuFileNewLib", QStringLiteral("New  Library ..."));
    addEntry(mnuFile, "mnuFileOpenLib", QStringLiteral("Open Library ..."));
    mnuFile->addSeparator();
    addEntry(mnuFile, "mnuFileClose", QStringLiteral("&Close"));
    mnuEdit = makeMenu(this, "mnuEdit", QStringLiteral("&Edit"));
    mnuView = makeMenu(this, "mnuView", QStringLiteral("&View"));
    mnuTools = makeMenu(this, "mnuTools", QStringLiteral("&Tools"));
    mnuHelp = makeMenu(this, "mnuHelp", QStringLiteral("&Help"));

    // The two entries added here carry the `mnupop_lib_` prefix although they sit in the tree
    // background's menu. The constructor's lookup searches the whole window, so the menu they are
    // in does not affect it.
    mnupop_tv_ns = makeMenu(this, "mnupop_tv_ns");
    addEntry(mnupop_tv_ns, "mnupop_lib_new", QStringLiteral("New  Libray ..."));
    addEntry(mnupop_tv_ns, "mnupop_lib_open", QStringLiteral("Open Library ..."));
    mnupop_lib = makeMenu(this, "mnupop_lib");
    addEntry(mnupop_lib, "mnupop_lib_ren", QStringLiteral("Rename"));
    addEntry(mnupop_lib, "mnupop_lib_rm", QStringLiteral("Close"));
    addEntry(mnupop_lib, "mnupop_lib_optmp", QStringLiteral("Open Temporary Directory"));
    mnupop_tv = makeMenu(this, "mnupop_tv");
    addEntry(mnupop_tv, "mnupop_tv_ren", QStringLiteral("Rename"));
    popmnu_recy = makeMenu(this, "popmnu_recy");
    popmnu_ser = makeMenu(this, "popmnu_ser");
    addEntry(popmnu_ser, "popmnu_ser_ren", QStringLiteral("Rename"));
    popmnu_lvns = makeMenu(this, "popmnu_lvns");
    popmnu_file = makeMenu(this, "popmnu_file");
    popmnu_recyin = makeMenu(this, "popmnu_recyin");
    popmnu_txt = makeMenu(this, "popmnu_txt");
}

void frmMain::buildToolBar()
{
    // The key serves three times: as the button's text, its object name and its tool tip. Changing
    // a caption here therefore also changes the name by which the action can be found.
    const auto add = [this](const char *key, QStyle::StandardPixmap icon) {
        QAction *action =
            tbToolBar->addAction(style()->standardIcon(icon), QString::fromLatin1(key));
        action->setObjectName(QString::fromLatin1(key));
        action->setToolTip(QString::fromLatin1(key));
        return action;
    };
    connect(add("Back", QStyle::SP_ArrowBack), &QAction::triggered, this, &frmMain::Back);
    connect(add("Forward", QStyle::SP_ArrowForward), &QAction::triggered, this, &frmMain::Forward);
    tbToolBar->addSeparator();
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    // The position in this table is the view mode passed to setViewMode(): 0 large icons, 1 small
    // icons, 2 list, 3 details. The menu table below must keep the same order, or a menu entry and
    // a button would stand for different modes.
    const std::pair<const char *, QStyle::StandardPixmap> views[] = {
        {"View Large Icons", QStyle::SP_FileDialogContentsView},
        {"View Small Icons", QStyle::SP_FileDialogInfoView},
        {"View List", QStyle::SP_FileDialogListView},
        {"View Details", QStyle::SP_FileDialogDetailedView}};
    for (int mode = 0; mode < 4; ++mode) {
        QAction *action = add(views[mode].first, views[mode].second);
        action->setCheckable(true);
        group->addAction(action);
        // `mode` is captured by value, so each button keeps its own number after the loop has
        // moved on. Clicking "View List" calls setViewMode(2).
        connect(action, &QAction::triggered, this, [this, mode] { setViewMode(mode); });
        m_viewActions << action;
    }
    // The View menu's four view entries set the view mode as the toolbar does (an entry that did
    // nothing would only puzzle), and show the mode in force.
    auto *menuGroup = new QActionGroup(this);
    menuGroup->setExclusive(true);
    const std::pair<const char *, QString> entries[] = {
        {"mnuViewLargeIcons", QStringLiteral("Lar&ge Icons")},
        {"mnuViewSmallIcons", QStringLiteral("S&mall Icons")},
        {"mnuViewList", QStringLiteral("&List")},
        {"mnuViewDetails", QStringLiteral("&Details")}};
    for (int mode = 0; mode < 4; ++mode) {
        QAction *action = mnuView->addAction(entries[mode].second);
        action->setObjectName(QString::fromLatin1(entries[mode].first));
        action->setCheckable(true);
        menuGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] { setViewMode(mode); });
        m_viewMenuActions << action;
    }
}

void frmMain::setViewMode(int mode)
{
    // Any value outside 0 to 3 falls back to large icons: both -1 and 7 become 0. This also keeps
    // the at() calls below within their four entries.
    if (mode < 0 || mode > 3)
        mode = 0;
    lvListView->setView(mode);
    // setChecked() does not emit triggered, so marking the button and the menu entry does not call
    // this method again.
    m_viewActions.at(mode)->setChecked(true);
    m_viewMenuActions.at(mode)->setChecked(true);
}

void frmMain::buildStatusBar()
{
    const QString texts[4] = {QStringLiteral("Zelvik"), QStringLiteral("Status"), {}, {}};
    for (int i = 0; i < 4; ++i) {
        m_statusPanels[i] = new QLabel(texts[i], sbMain);
        // Names count from 1 and the array from 0: `m_statusPanels[1]`, the one setStatusText()
        // writes to, is named "sbMainPanel2".
        m_statusPanels[i]->setObjectName(QStringLiteral("sbMainPanel%1").arg(i + 1));
        m_statusPanels[i]->setMargin(2);
    }
    // The first two panels stand at the left, and the second takes the spare width. The permanent
    // ones stay at the right end with the date and the time.
    sbMain->addWidget(m_statusPanels[0]);
    sbMain->addWidget(m_statusPanels[1], 1);
    sbMain->addPermanentWidget(m_statusPanels[2]);
    sbMain->addPermanentWidget(m_statusPanels[3]);
    // Called once by hand, since the timer first fires after a second and the two panels would
    // stay blank until then. The panels must exist by now.
    updateClock();
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
    m_clock->start();
    m_queryBusy = new QueryBusy(*this);
}

void frmMain::updateClock()
{
    // The time is read once for both panels, so that around midnight the date and the time cannot
    // come from different days.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    m_statusPanels[2]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_statusPanels[3]->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

void frmMain::setStatusText(const QString &text)
{
    m_statusPanels[1]->setText(text);
}

QString frmMain::statusText() const
{
    return m_statusPanels[1]->text();
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Nothing while the frame is minimised; otherwise the panes keep the stored positions.
    if (m_frame && m_frame->isMinimized())
        return;
    m_paneLayout->apply();
}

// ---------------------------------------------------------------- library register and tree

db::Connection &frmMain::Connection(qint16 libIdx) const
{
    // The method is const but returns a connection the caller may change, because the register is
    // held through a pointer.
    return m_register->Connection(libIdx);
}

QString frmMain::Path(qint16 libIdx) const
{
    return m_register->Path(libIdx);
}

qint16 frmMain::LIB_CNT() const
{
    return m_register->LIB_CNT();
}

bool frmMain::AddLibrary(const QString &path, const QString &rootName)
{
    return m_libraryCommands->AddLibrary(path, rootName);
}

bool frmMain::AddRootNode(qint16 libIdx, std::optional<db::DbError> *failure)
{
    return m_libraryTree->AddRootNode(libIdx, failure);
}

void frmMain::FreshTv(const QString &LibIdxs)
{
    m_libraryTree->FreshTv(LibIdxs);
}

void frmMain::closeRs()
{
    // Resetting leaves `rs` null, which is how the rest of the window sees that no result set
    // exists. Calling this again is then harmless.
    if (rs) {
        rs->close();
        rs.reset();
    }
}

} // namespace zelvik
