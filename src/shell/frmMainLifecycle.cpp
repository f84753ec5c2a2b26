// frmMain's load and unload: every setting is read here once and written back once.
#include "browse/LibraryTree.h"
#include "browse/NavigationHistory.h"
#include "files/FileCommands.h"
#include "shell/MainFrame.h"
#include "shell/PaneLayout.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/controls/Twips.h"
#include "shell/frmMain.h"
#include "shell/services/Settings.h"
#include "shell/services/Val.h"
#include "store/LibraryRegister.h"
#include "store/engine/Recordset.h"

#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextEdit>
#include <cmath>

Q_LOGGING_CATEGORY(lcLifecycle, "zelvik.lifecycle")

namespace zelvik {

namespace {
const QString kDefaultTitles = QStringLiteral("name;status;ext;FileSize;");
const QString kDefaultWidths = QStringLiteral("4000;1000;1000;2000;");
const QString kDefaultPositions = QStringLiteral("1;2;3;4;");
const QString kDefaultShowField = QStringLiteral("name;status;comments;");

// A stored position that holds no number at all (garbage, not "0") counts as never written.
double readPosition(const Settings &settings, const QString &key, double defaultValue)
{
    static const QRegularExpression leadingNumber(QStringLiteral(R"(^\s*[+-]?(\d|\.\d))"));
    const QString text = settings.getSetting(key, QString::number(defaultValue));
    if (!leadingNumber.match(text).hasMatch())
        return defaultValue;
    const double value = Val(text);
    return std::isfinite(value) ? value : defaultValue;
}

// A whole number in 0..count-1, else 0 (an unknown value reads as the default).
int readChoice(const Settings &settings, const QString &key, int count)
{
    const double value = settings.getNumber(key, 0);
    if (!(value >= 0 && value < count) || value != std::floor(value))
        return 0;
    return int(value);
}

// Each element followed by ";".
QString joinList(const QStringList &elements)
{
    QString text;
    for (const QString &element : elements)
        text += element + u';';
    return text;
}

// Writes one value; a failing write is ignored and the unload goes on.
void save(Settings &settings, const QString &key, const QString &value)
{
    if (!settings.saveSetting(key, value))
        qCInfo(lcLifecycle) << "could not save" << key;
}
} // namespace

void frmMain::Form_Load(MainFrame *frame, Settings &settings)
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_frame = frame;
    m_settings = &settings;

    // 1. The combining mode starts as "Normal" (there is no combining yet).
    // 2. The navigation history: a fresh ring of ten entries.
    m_history->clear();
    // 3. The frame's title.
    const QString beauty = settings.getSetting(QStringLiteral("beauty"));
    if (m_frame) {
        m_frame->setWindowTitle(beauty);
        m_frame->setTag(beauty);
    }
    // 4. The summary font.
    iFont = settings.getSetting(QStringLiteral("Font"));
    // 5. Arrangement and divider positions.
    m_paneLayout->setArrangement(readChoice(settings, QStringLiteral("ViewStyle"), 2));
    m_paneLayout->setPositions(readPosition(settings, QStringLiteral("X1"), 5000),
                               readPosition(settings, QStringLiteral("X2"), 5000));
    // 6. The selection of the last exit.
    SaveLibFile = settings.getSetting(QStringLiteral("SaveLibFile"));
    SaveNodeKey = settings.getSetting(QStringLiteral("SaveNodeKey"));
    SaveListItemKey = settings.getSetting(QStringLiteral("SavelistItemKey"));
    // The folder the imports' dialogs start in.
    if (m_fileCommands)
        m_fileCommands->setLastImportFolder(
            settings.getSetting(QStringLiteral("SaveImportFolder")));
    // 7. The column lists and the summary field list.
    strLvTitles = settings.getSetting(QStringLiteral("strLvTitles"), kDefaultTitles).split(u';');
    strLvTitleWidths =
        settings.getSetting(QStringLiteral("strLvTitleWidths"), kDefaultWidths).split(u';');
    strLvTitlePos =
        settings.getSetting(QStringLiteral("strLvTitlePos"), kDefaultPositions).split(u';');
    ShowField = settings.getSetting(QStringLiteral("ShowField"), kDefaultShowField).split(u';');
    // 8. No result set, the summary pane empty.
    rs.reset();
    cb1->setEnabled(false);
    m_history->setPosition(0);
    clearSummary();
    // 9. The open-library list of the last exit and the list's view mode.
    const QString libLoaded = settings.getSetting(QStringLiteral("LibLoaded"));
    setViewMode(readChoice(settings, QStringLiteral("ViewMode"), 4));
    // 10. The tree.
    m_libraryTree->setUp();
    // 11. The libraries, in order; each reports its own failure and the next one still opens.
    // An empty element names no library (the stored form ends with one).
    for (const QString &path : LibraryRegister::splitLibraryList(libLoaded))
        AddLibrary(path, {});
    // 12.
    CurLibIdx = -1;
    rs.reset();
    // 13. The list.
    lvListView->setSorted(true);
    lvListView->setSortKey(0);
    lvListView->setSortOrder(0);
    lvListView->setMultiSelect(true);
    lvListView->setLabelEdit(LabelEditMode::Manual);
    lvListView->setLabelWrap(true);
    SetColumns();
    // 14. The summary font.
    if (!iFont.isEmpty()) {
        const QStringList parts = iFont.split(u';');
        QFont font = RTB->font();
        if (!parts.value(0).isEmpty())
            font.setFamily(parts.value(0));
        const double size = Val(parts.value(1));
        if (size > 0)
            font.setPointSizeF(size);
        font.setBold(parts.value(2).compare(u"True", Qt::CaseInsensitive) == 0);
        RTB->setFont(font);
    }
    // 15. The node and list item of the last exit.
    const TreeNode selected = tvTreeView->SelectedItem();
    if (!selected.isNull()) {
        followReselectedLibrary(selected);
        selectNode(selected);
    }
    restoreSavedListItem();
}

void frmMain::followReselectedLibrary(const TreeNode &node)
{
    // The saved node is found again by its library's file, whatever index that library got in
    // this run (an earlier library may have failed to open); the saved list item key still
    // carries the index of the last run and must follow.
    try {
        const QString nodeKey = node.Key();
        const qint16 libIdx = qint16(ValInt(nodeKey));
        if (Path(libIdx) != SaveLibFile)
            return; // not the node of the last exit
        const qsizetype idAt = SaveListItemKey.indexOf(QStringLiteral("ID "));
        if (idAt <= 0)
            return;
        const QString oldIndex = SaveListItemKey.left(idAt);
        for (const QChar c : oldIndex) {
            if (!c.isDigit())
                return;
        }
        SaveListItemKey = QString::number(libIdx) + SaveListItemKey.mid(idAt);
    } catch (...) {
        // Restoring the selection ignores every error.
    }
}

void frmMain::restoreSavedListItem()
{
    // Every failure on the way is ignored: a key naming no item leaves the list unselected.
    try {
        const ListItem item = lvListView->find(SaveListItemKey);
        if (!item.isNull()) {
            lvListView->setSelectedItem(item);
            item.EnsureVisible();
            // The selected item's summary, as a click on it would show it.
            ShowTxt(item);
        }
    } catch (...) {
    }
    try {
        lvListView->SetFocus();
    } catch (...) {
    }
}

void frmMain::Form_Unload()
{
    if (!m_loaded || m_unloaded)
        return;
    m_unloaded = true;
    Settings &settings = *m_settings;

    // A name being typed in the tree or the list is dropped: its library is about to close.
    cancelLabelEdits();
    // A note edited in the summary pane is stored before its library closes.
    try {
        storeEditedNote();
    } catch (...) {
    }
    // Other windows with unsaved edits ask about them while their libraries are open.
    Q_EMIT unloading();
    // 1. The selection.
    saveSelection();
    // 2. The columns, and the frame's title.
    saveColumns();
    // 3. The summary fields, without the empty last element.
    save(settings, QStringLiteral("ShowField"), joinList(ShowField.mid(0, ShowField.size() - 1)));
    // The folder of the last import (kept as it was when nothing was imported in this run).
    if (m_fileCommands && !m_fileCommands->lastImportFolder().isEmpty())
        save(settings, QStringLiteral("SaveImportFolder"), m_fileCommands->lastImportFolder());
    // 4. Every library.
    closeRs();
    m_register->closeAll();
    // 5. The other windows.
    closeOtherWindows();
    // 6. Nothing of the window's state is kept while it is minimised.
    if (m_frame && m_frame->isMinimized())
        return;
    // 7.
    saveWindowState();
}

void frmMain::saveSelection()
{
    TreeNode node;
    QString key;
    try {
        node = tvTreeView->SelectedItem();
        if (node.isNull())
            return;
        key = node.Key();
    } catch (...) {
        return;
    }
    Settings &settings = *m_settings;
    save(settings, QStringLiteral("SaveLibFile"), Path(qint16(ValInt(key))));
    save(settings, QStringLiteral("SaveNodeKey"), key);
    try {
        const ListItem item = lvListView->SelectedItem();
        if (!item.isNull())
            save(settings, QStringLiteral("SaveListItemKey"), item.Key());
    } catch (...) {
    }
}

void frmMain::saveColumns()
{
    Settings &settings = *m_settings;
    QString titles;
    QString widths;
    QString positions;
    bool complete = true;
    try {
        for (int i = 1; i <= lvListView->ColumnHeadersCount(); ++i) {
            const ColumnHeader header = lvListView->ColumnHeaders(i);
            titles += header.Text() + u';';
            widths += QString::number(header.Width()) + u';';
            positions += QString::number(header.Position()) + u';';
        }
    } catch (...) {
        complete = false; // a value that cannot be obtained is not written
    }
    if (complete) {
        save(settings, QStringLiteral("strLvTitles"), titles);
        save(settings, QStringLiteral("strLvTitleWidths"), widths);
    }
    if (m_frame)
        save(settings, QStringLiteral("beauty"), m_frame->Tag());
    if (complete)
        save(settings, QStringLiteral("strLvTitlePos"), positions);
}

void frmMain::closeOtherWindows()
{
    // Newest first, as far as Qt's order of top-level windows tells; the frame stays.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *window = *it;
        if (window != m_frame && window != this && window->isVisible())
            window->close();
    }
}

void frmMain::saveWindowState()
{
    Settings &settings = *m_settings;
    if (m_frame) {
        const QRect geometry = m_frame->mainGeometry();
        settings.saveNumber(QStringLiteral("MainLeft"), pixelsToTwipsX(geometry.x(), this));
        settings.saveNumber(QStringLiteral("MainTop"), pixelsToTwipsY(geometry.y(), this));
        settings.saveNumber(QStringLiteral("MainWidth"), pixelsToTwipsX(geometry.width(), this));
        settings.saveNumber(QStringLiteral("MainHeight"), pixelsToTwipsY(geometry.height(), this));
    }
    save(settings, QStringLiteral("ViewMode"), QString::number(lvListView->View()));
    save(settings, QStringLiteral("LibLoaded"), m_register->openLibraryList());
    settings.saveNumber(QStringLiteral("ViewStyle"), m_paneLayout->arrangement());
    settings.saveNumber(QStringLiteral("X1"), m_paneLayout->X1());
    settings.saveNumber(QStringLiteral("X2"), m_paneLayout->X2());
    save(settings, QStringLiteral("Font"), iFont);
}

} // namespace zelvik
