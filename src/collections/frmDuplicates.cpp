/*
 * Searches one library for imported files with equal content and lets the user keep one item of a
 * group. A search has two stages: readStep reads the candidates slice by slice on the event loop,
 * then DuplicateScan compares them and reports through onProgress and onFinished. Ways out of a
 * search end in endSearch, which sets the status and emits searchFinished. fillGroups builds the
 * rows that cmdKeep_Click later reads its ids from. m_path, remembered at the start, shows whether
 * LibIdx still means the library that was searched.
 */
#include "collections/frmDuplicates.h"

#include "collections/DuplicateKeeper.h"
#include "collections/DuplicateScan.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelvik {

namespace {

const QString Title = QStringLiteral("Find Duplicates");
// Data role in column 0 that holds the item's id. Only item rows have it, which is how isItemRow
// tells them from group rows.
constexpr int IdRole = Qt::UserRole;
// The bar works in thousandths, so its range stays fixed whatever the 64-bit totals of the stages
// are.
constexpr int ProgressSteps = 1000;

QString bytesText(qint64 size)
{
    return QLocale().toString(size) +
           (size == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

QString displayName(const collections::DuplicateCandidate &item)
{
    return item.ext.isEmpty() ? item.name : item.name + u'.' + item.ext;
}

// False for null, which is the tree's current item when it has no rows, and for a group row.
bool isItemRow(const QTreeWidgetItem *row)
{
    return row && row->data(0, IdRole).isValid();
}

} // namespace

frmDuplicates::frmDuplicates(LibraryRegister &libraries, QWidget *owner)
    : QDialog(owner), m_libraries(libraries)
{
    setObjectName(QStringLiteral("frmDuplicates"));
    setWindowTitle(Title);
    m_scan = new collections::DuplicateScan(this);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    prgScan = new QProgressBar(this);
    prgScan->setObjectName(QStringLiteral("prgScan"));
    prgScan->setRange(0, ProgressSteps);
    prgScan->setValue(0);
    tvGroups = new QTreeWidget(this);
    tvGroups->setObjectName(QStringLiteral("tvGroups"));
    tvGroups->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("ID"), QStringLiteral("Size"),
                               QStringLiteral("Collections")});
    tvGroups->setRootIsDecorated(true);
    tvGroups->setUniformRowHeights(true);
    tvGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    tvGroups->header()->setStretchLastSection(true);
    lblSkipped = new QLabel(QStringLiteral("Not compared:"), this);
    lblSkipped->setObjectName(QStringLiteral("lblSkipped"));
    txtSkipped = new QPlainTextEdit(this);
    txtSkipped->setObjectName(QStringLiteral("txtSkipped"));
    txtSkipped->setReadOnly(true);
    txtSkipped->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSkipped->setMaximumHeight(90);
    lblSkipped->setBuddy(txtSkipped);
    lblSkipped->hide();
    txtSkipped->hide();

    cmdKeep = new QPushButton(QStringLiteral("&Keep"), this);
    cmdKeep->setObjectName(QStringLiteral("cmdKeep"));
    cmdKeep->setToolTip(QStringLiteral("Keep the selected item in every collection of its group "
                                       "and delete the others to the recycle bin"));
    // Enter triggers Keep, but only once updateKeep has enabled it for a selected item row.
    cmdKeep->setDefault(true);
    cmdKeep->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdKeep);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(prgScan);
    layout->addWidget(tvGroups, 1);
    layout->addWidget(lblSkipped);
    layout->addWidget(txtSkipped);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(cmdKeep, &QPushButton::clicked, this, &frmDuplicates::cmdKeep_Click);
    // One button serves both stages: m_cancelled is read by readStep, cancel() reaches the scan.
    // The handler does not end the search itself; readStep or onFinished does that and writes the
    // final status. Disabling the button also tells onProgress to leave "Cancelling ..." in place.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_scan->cancel();
        lblStatus->setText(QStringLiteral("Cancelling ..."));
        cmdCancel->setEnabled(false);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvGroups, &QTreeWidget::currentItemChanged, this, &frmDuplicates::updateKeep);
    connect(m_scan, &collections::DuplicateScan::progressChanged, this, &frmDuplicates::onProgress);
    connect(m_scan, &collections::DuplicateScan::finished, this, &frmDuplicates::onFinished);
}

frmDuplicates::~frmDuplicates() = default; // the scan (a child) stops and waits for its thread

// m_reader exists during the reading stage only, and the scan runs during the second. readStep
// switches from one to the other within a single call, so no event can see the gap.
bool frmDuplicates::isSearching() const
{
    return m_reader || m_scan->isRunning();
}

void frmDuplicates::reject()
{
    // Closing stops the search at its next slice or chunk; the scan's destructor waits for that.
    m_cancelled = true;
    m_scan->cancel();
    QDialog::reject();
}

// Starts a search of library LibIdx, which the caller must have set. It returns straight away and
// the result arrives with searchFinished, which for a library that is not open is emitted before
// this returns. A call during a running search does nothing.
void frmDuplicates::find()
{
    if (isSearching())
        return;
    tvGroups->clear();
    txtSkipped->clear();
    lblSkipped->hide();
    txtSkipped->hide();
    cmdKeep->setEnabled(false);
    prgScan->setValue(0);
    // Cleared for each search, as an earlier Cancel or closing the window leaves it set.
    m_cancelled = false;
    db::Connection *connection = m_libraries.connectionOrNull(LibIdx);
    if (!connection) {
        endSearch(QStringLiteral("The library is not open."));
        return;
    }
    // An index can come to stand for a different library once one is closed, so the path is kept
    // and compared before each slice and before Keep changes anything.
    m_path = m_libraries.Path(LibIdx);
    setWindowTitle(Title + QStringLiteral(" - ") + m_path);
    m_reader = std::make_unique<collections::DuplicateCandidateReader>(*connection, m_path);
    lblStatus->setText(QStringLiteral("Reading the library ..."));
    cmdCancel->setEnabled(true);
    // A zero timer queues the first slice, so the window can paint its new state and take a click
    // on Cancel before reading starts.
    QTimer::singleShot(0, this, &frmDuplicates::readStep);
}

void frmDuplicates::readStep()
{
    // One slice per round of the event loop, so the windows stay usable while a large library
    // is read.
    if (!m_reader)
        return;
    if (m_cancelled) {
        m_reader.reset();
        endSearch(QStringLiteral("The search was cancelled."));
        return;
    }
    // Checked again for each slice because the event loop ran in between and the user may have
    // closed the library. The reader was built on that connection, so it must not step again.
    if (!m_libraries.connectionOrNull(LibIdx) || m_libraries.Path(LibIdx) != m_path) {
        m_reader.reset();
        endSearch(QStringLiteral("The library is not open."));
        return;
    }
    bool done = false;
    try {
        done = m_reader->step();
    } catch (const db::DbError &e) {
        // The reader is dropped before endSearch, so isSearching() is already false when
        // searchFinished goes out and a listener may start a new search. The other exits keep the
        // same order.
        m_reader.reset();
        endSearch(QStringLiteral("The search failed: ") + e.message());
        return;
    }
    if (!done) {
        lblStatus->setText(QStringLiteral("Reading the library ... %1 items")
                               .arg(QLocale().toString(m_reader->itemsRead())));
        // Queues the next slice and returns; the chain ends when step() answers true or one of the
        // checks above stops it.
        QTimer::singleShot(0, this, &frmDuplicates::readStep);
        return;
    }
    collections::DuplicateLibrary library = m_reader->take();
    m_reader.reset();
    // Kept for fillGroups, which runs much later, when the reader and the library data are gone.
    m_collectionPaths = std::move(library.collectionPaths);
    // Counted before the candidates are moved into the scan below; the move may leave the vector
    // empty, and the closing status needs the number.
    m_candidates = qint64(library.candidates.size());
    lblStatus->setText(QStringLiteral("Reading the sizes of %1 stored copies ...")
                           .arg(QLocale().toString(m_candidates)));
    m_scan->start(std::move(library.candidates));
}

void frmDuplicates::onProgress(collections::DuplicateStage stage, qint64 done, qint64 total)
{
    // An enabled Cancel button means that no cancel is pending. Without that test a late progress
    // signal would overwrite "Cancelling ...".
    if (stage == collections::DuplicateStage::Content && cmdCancel->isEnabled())
        lblStatus->setText(QStringLiteral("Comparing the content of the stored copies of equal "
                                          "size ..."));
    // 3 of 8 gives 0.375 and so step 375. A total of 0 would divide by zero, so a stage with
    // nothing to do shows a full bar.
    prgScan->setValue(total > 0 ? int(double(done) / double(total) * ProgressSteps)
                                : ProgressSteps);
}

// Common end of a search, whether it found something, failed, was cancelled or never began.
// Listeners can rely on one searchFinished for each search that ends here.
void frmDuplicates::endSearch(const QString &status)
{
    lblStatus->setText(status);
    cmdCancel->setEnabled(false);
    Q_EMIT searchFinished();
}

void frmDuplicates::onFinished()
{
    const collections::DuplicateScanResult &result = m_scan->result();
    // A cancelled scan fills no rows, so partial groups are not offered for Keep.
    if (result.cancelled) {
        prgScan->setValue(0);
        endSearch(QStringLiteral("The search was cancelled."));
        return;
    }
    prgScan->setValue(ProgressSteps);
    fillGroups(result.groups);
    if (!result.skipped.empty()) {
        QStringList lines;
        // The path and the reason go into one arg() call, which replaces both markers in a single
        // pass. A path that contains text such as "%3" therefore stays as it is.
        for (const collections::SkippedCopy &copy : result.skipped)
            lines << QStringLiteral("item %1: %2: %3").arg(copy.id).arg(copy.path, copy.reason);
        txtSkipped->setPlainText(lines.join(u'\n'));
        lblSkipped->show();
        txtSkipped->show();
    }
    // Counts members over all groups: groups of 2 and 3 give "2 groups of duplicates (5 items)".
    qint64 items = 0;
    for (const collections::DuplicateGroup &group : result.groups)
        items += qint64(group.members.size());
    QString status =
        result.groups.empty()
            ? QStringLiteral("No duplicates among %1 imported files.")
                  .arg(QLocale().toString(m_candidates))
            : QStringLiteral("%1 groups of duplicates (%2 items) among %3 imported files.")
                  .arg(QLocale().toString(qint64(result.groups.size())), QLocale().toString(items),
                       QLocale().toString(m_candidates));
    if (!result.skipped.empty())
        status += QStringLiteral(" %1 stored copies could not be compared.")
                      .arg(QLocale().toString(qint64(result.skipped.size())));
    endSearch(status);
    tvGroups->setFocus();
}

// Builds a two-level tree, with a group row on top and its items beneath. cmdKeep_Click depends on
// this shape: an item's siblings are exactly the other copies in its group.
void frmDuplicates::fillGroups(const std::vector<collections::DuplicateGroup> &groups)
{
    tvGroups->clear();
    for (const collections::DuplicateGroup &group : groups) {
        auto *groupRow = new QTreeWidgetItem(tvGroups);
        groupRow->setText(0, QStringLiteral("%1 items of %2")
                                 .arg(qint64(group.members.size()))
                                 .arg(bytesText(group.size)));
        groupRow->setFirstColumnSpanned(true);
        for (const collections::DuplicateCandidate &item : group.members) {
            QStringList paths;
            for (const qint64 collection : item.collections)
                paths << m_collectionPaths.value(collection);
            auto *row = new QTreeWidgetItem(groupRow);
            row->setData(0, IdRole, item.id);
            row->setText(0, displayName(item));
            row->setText(1, QString::number(item.id));
            // Members have equal content and so one size, which is taken from the group.
            row->setText(2, bytesText(group.size));
            row->setText(3, paths.join(QStringLiteral("; ")));
            row->setToolTip(3, paths.join(u'\n'));
        }
    }
    tvGroups->expandAll();
    // Fits the first three columns; the last one, with the collection paths, stretches over the
    // rest.
    for (int column = 0; column < 3; ++column)
        tvGroups->resizeColumnToContents(column);
    // Selects the first item of the first group, so Keep is usable at once. With no groups
    // topLevelItem(0) is null and the button stays disabled.
    if (QTreeWidgetItem *first = tvGroups->topLevelItem(0))
        tvGroups->setCurrentItem(first->child(0));
    updateKeep();
}

void frmDuplicates::updateKeep()
{
    cmdKeep->setEnabled(isItemRow(tvGroups->currentItem()));
}

// Keeps the selected item and sends the rest of its group to the recycle bin. The ids come from
// the rows, and the change itself is left to keepDuplicate. The rows go only after it has
// succeeded, so after an error the group is still there to try again.
void frmDuplicates::cmdKeep_Click()
{
    QTreeWidgetItem *row = tvGroups->currentItem();
    if (!isItemRow(row))
        return;
    // An item row always has a parent, because fillGroups sets the id only on children of a group
    // row.
    QTreeWidgetItem *groupRow = row->parent();
    const qint64 keptId = row->data(0, IdRole).toLongLong();
    QList<qint64> others;
    for (int i = 0; i < groupRow->childCount(); ++i) {
        if (groupRow->child(i) != row)
            others << groupRow->child(i)->data(0, IdRole).toLongLong();
    }
    db::Connection *connection = m_libraries.connectionOrNull(LibIdx);
    // The rows outlive the search, so the library may have been closed or its index reused since.
    // The ids mean something only in the library at m_path.
    if (!connection || m_libraries.Path(LibIdx) != m_path) {
        Prompts::msgBox(QStringLiteral("The library searched is no longer open; nothing was "
                                       "changed."),
                        MsgButtons::OK, Title, MsgIcon::Warning);
        return;
    }
    // Copied out now because the row is deleted with its group before the status line uses the
    // name.
    const QString name = row->text(0);
    if (Prompts::msgBox(QStringLiteral("Keep %1 (ID %2) in every collection of its group and "
                                       "delete the other %3 items to the recycle bin?")
                            .arg(name)
                            .arg(keptId)
                            .arg(others.size()),
                        MsgButtons::YesNo, Title, MsgIcon::Question) != MsgResult::Yes)
        return;
    collections::KeepResult kept;
    try {
        kept = collections::keepDuplicate(*connection, keptId, others, m_faults);
    } catch (const db::DbError &e) {
        Prompts::msgBox(e.source() + QStringLiteral("->") + e.description());
        return;
    }
    // The position must be read before the deletion, since afterwards the row can no longer be
    // looked up.
    const int at = tvGroups->indexOfTopLevelItem(groupRow);
    // Deleting the item also takes it and its children out of the tree, so `row` is invalid from
    // here on.
    delete groupRow;
    // Moves on to the group that took the deleted one's place. After the last of three groups, at
    // is 2 and two remain, so min(2, 1) selects index 1. After the only group it is min(0, -1),
    // and topLevelItem(-1) gives null, so nothing is selected.
    if (QTreeWidgetItem *next =
            tvGroups->topLevelItem(std::min(at, tvGroups->topLevelItemCount() - 1)))
        tvGroups->setCurrentItem(next->child(0));
    // Covers the case where no group is left and Keep has to be switched off.
    updateKeep();
    lblStatus->setText(QStringLiteral("Kept %1: %2 links added, %3 restored, %4 links deleted to "
                                      "the recycle bin. %5 groups left.")
                           .arg(name)
                           .arg(kept.linked)
                           .arg(kept.restored)
                           .arg(kept.deleted)
                           .arg(tvGroups->topLevelItemCount()));
    // Sent last, when the database, the tree and the status agree, and only after a change that
    // went through.
    Q_EMIT libraryChanged(LibIdx);
}

} // namespace zelvik
