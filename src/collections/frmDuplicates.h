#pragma once
// frmDuplicates: the window of "Find Duplicates ..." in a library root's menu. Modeless, like the
// library check beside it; it searches one open library (LibIdx, set before find()).
//
// find() reads the candidates (collections::DuplicateCandidateReader, one slice per round of the
// event loop) and hands the stored copies to a DuplicateScan, whose worker thread compares them
// while the window stays usable: lblStatus and prgScan show the stage and its progress,
// cmdCancel stops the search (so do Escape and closing the window). The groups then fill tvGroups,
// one top-level row per group ("N items of S bytes") with one child row per item: name, ID, size
// and the full paths of the collections that link it. Stored copies that could not be compared are
// listed in txtSkipped with the reason.
//
// Keeping: with an item row current, cmdKeep ("&Keep", the default button, so Enter works in the
// list) asks once and then keeps that item (collections::keepDuplicate): it is linked into every
// collection of its group and the other items go to the recycle bin. The group's rows go, the
// next group's first item becomes current, and libraryChanged(LibIdx) asks the main window to
// refresh its list. A library closed or replaced since the search is refused with a message; a
// failure is shown as the engine's source + "->" + description and changes nothing. Every
// question and message goes through Prompts.
//
// Keyboard: the arrows move through the groups and items, Enter keeps, Alt+K keeps, Escape
// closes. Threading: user-interface thread only.

#include "collections/DuplicateFinder.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelvik {

class LibraryRegister;

namespace db {
class FaultInjector;
}

namespace collections {
class DuplicateScan;
}

class frmDuplicates : public QDialog
{
    Q_OBJECT
public:
    explicit frmDuplicates(LibraryRegister &libraries, QWidget *owner = nullptr);
    ~frmDuplicates() override;

    qint16 LibIdx = -1;

    QLabel *lblStatus = nullptr;
    QProgressBar *prgScan = nullptr;
    QTreeWidget *tvGroups = nullptr;
    QLabel *lblSkipped = nullptr;
    QPlainTextEdit *txtSkipped = nullptr;
    QPushButton *cmdKeep = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdClose = nullptr;

    // Starts the search of LibIdx (a search already running goes on).
    void find();
    bool isSearching() const;
    // Keeps the item of the current row (see above).
    void cmdKeep_Click();

    // The search (tests hold it at a step through its step hook).
    collections::DuplicateScan &scan() const { return *m_scan; }
    // The test seam for keeping (not owned).
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }

Q_SIGNALS:
    // Items of library `libIdx` were kept and deleted: the list is to be refreshed.
    void libraryChanged(qint16 libIdx);
    // The search ended (found, cancelled or failed) and the window shows its outcome.
    void searchFinished();

protected:
    void reject() override;

private:
    void readStep();
    void onProgress(collections::DuplicateStage stage, qint64 done, qint64 total);
    void onFinished();
    void fillGroups(const std::vector<collections::DuplicateGroup> &groups);
    void updateKeep();
    void endSearch(const QString &status);

    LibraryRegister &m_libraries;
    std::unique_ptr<collections::DuplicateCandidateReader> m_reader; // while reading
    collections::DuplicateScan *m_scan = nullptr;
    bool m_cancelled = false;
    QString m_path; // the library searched
    QHash<qint64, QString> m_collectionPaths;
    qint64 m_candidates = 0;
    db::FaultInjector *m_faults = nullptr;
};

} // namespace zelvik
