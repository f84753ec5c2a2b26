/*
 * Runs an import on the user-interface thread inside a modal dialog and acts as the importer's
 * observer. The first show starts a one-shot timer, whose handler calls the importer; the importer
 * calls back to report progress, add tree nodes and ask whether to go on. That question also pumps
 * the event loop, which is how a click on Cancel gets through during the run. Two flags tie this
 * together: one marks a running import and keeps the window open, the other carries the wish to
 * cancel.
 */
#include "files/frmImportFiles.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/myDB.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

Q_LOGGING_CATEGORY(lcImportDialog, "zelvik.files.importdialog")

namespace zelvik {

namespace {

QString importedText(qint64 count)
{
    return QStringLiteral("Imported ") + QString::number(count) + QStringLiteral(" files");
}

} // namespace

frmImportFiles::frmImportFiles(LibraryRegister &libraries, TreeView &tree, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_libraries(libraries), m_tree(tree)
{
    setObjectName(QStringLiteral("frmImportFiles"));
    setWindowTitle(QStringLiteral("Message"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(2 * Label1->fontMetrics().lineSpacing());
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    pb1 = new QProgressBar(this);
    pb1->setObjectName(QStringLiteral("pb1"));
    // A range of 0 to 0 would make Qt show a busy indicator, so the idle bar gets a range of one
    // step and stands empty.
    pb1->setRange(0, 1);
    pb1->setValue(0);
    pb1->setTextVisible(false);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // In a QDialog push buttons are auto-default, so Enter could press one of them; both are
    // switched off.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(pb1);
    layout->addLayout(buttons);

    setFixedSize(500, 150);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        ImportFiles(LibIdx, ParentID, Filenames);
    });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
}

frmImportFiles::~frmImportFiles() = default;

void frmImportFiles::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the flag keeps a second show from starting
    // the import anew.
    if (!m_timerStarted) {
        m_timerStarted = true;
        Timer1->start();
    }
}

void frmImportFiles::closeEvent(QCloseEvent *event)
{
    if (m_importing) {
        m_cancel = true; // the import must end before the window can go
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so the running import needs the same guard as in
// closeEvent().
void frmImportFiles::reject()
{
    if (m_importing) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}

void frmImportFiles::ImportFiles(qint16 libIdx, const QString &parentId, const QStringList &paths)
{
    Q_ASSERT(!m_importing);
    // This return comes before any state changes, so importFinished() is not emitted and ImportCnt
    // keeps its value.
    if (paths.isEmpty())
        return;
    m_importing = true;
    // Kept for collectionAdded(), because the argument may differ from the public LibIdx.
    m_runLibIdx = libIdx;
    // The importer counts from zero on each run, so earlier runs are added on top: with 5 before
    // and 3 now, ImportCnt becomes 8.
    m_countBefore = ImportCnt;
    cmdOK->setEnabled(false);

    std::optional<files::ImportFailure> failure;
    try {
        files::Importer importer(m_libraries.Connection(libIdx), m_libraries.Path(libIdx), this);
        importer.setFaultInjector(m_faults);
        importer.setOptions(m_options);
        failure = importer.importFiles(parentId, paths).failure;
        ImportCnt = m_countBefore + importer.importCount();
    } catch (const db::DbError &e) { // no library of that index
        failure = files::ImportFailure{QString(), e.source(), e.description()};
    }
    // Cleared before the message box and done(), so that closeEvent() and reject() stop merely
    // raising the cancel flag.
    m_importing = false;

    if (failure) {
        // A full disk is no fault of one file: the message says what was kept.
        if (failure->diskFull)
            Prompts::msgBox(files::diskFullMessage(ImportCnt), MsgButtons::OK, {},
                            MsgIcon::Warning);
        else
            Prompts::msgBox(failure->message());
        done(QDialog::Rejected);
    } else {
        cmdOK->setEnabled(true);
        Label1->setText(importedText(ImportCnt));
    }
    Q_EMIT importFinished();
}

bool frmImportFiles::proceed()
{
    // The import occupies this thread, so clicks, repaints and close requests are handled only
    // when events are pumped here. The flag is read afterwards so that a click delivered just now
    // already counts.
    QCoreApplication::processEvents();
    return !m_cancel;
}

bool frmImportFiles::stillWaiting()
{
    return proceed();
}

void frmImportFiles::fileStarting(const QString &path)
{
    Label1->setText(QStringLiteral("Importing ") + path);
}

void frmImportFiles::progress(qint64 done, qint64 total, qint64 importCnt)
{
    ImportCnt = m_countBefore + importCnt;
    // The bar counts in int; a level with more entries than that is shown to scale.
    const qint64 scale = total / std::numeric_limits<int>::max() + 1;
    // The scale is 1 for totals below the int maximum of 2147483647. A total of 3000000000 gives 1
    // + 1 = 2, so the bar runs to 1500000000 and each of its steps stands for two entries.
    pb1->setRange(0, int(total / scale));
    pb1->setValue(int(done / scale));
    // Paints at once instead of waiting for the next time events are processed.
    pb1->repaint();
}

void frmImportFiles::fileImported(qint64 importCnt)
{
    setWindowTitle(importedText(m_countBefore + importCnt));
}

void frmImportFiles::collectionAdded(const QString &parentId, const QString &id,
                                     const QString &name)
{
    try {
        // Both keys carry the library index of this run. A failing Add must not end the import, so
        // the ControlError is caught here and logged.
        TreeNode node =
            m_tree.Add(myDB::NodeKey(m_runLibIdx, parentId), TreeRelation::Child,
                       myDB::NodeKey(m_runLibIdx, id), name, myDB::IconKey(QStringLiteral("GRO")));
        node.setTag(QStringLiteral("GRO"));
    } catch (const ControlError &e) {
        // The collection is stored; the tree shows it after its branch is next rebuilt.
        qCWarning(lcImportDialog) << "no tree node for collection" << id << e.what();
    }
}

void frmImportFiles::pathMissing(const QString &path)
{
    Prompts::msgBox(path + QStringLiteral("doesn't exist"));
}

} // namespace zelvik
