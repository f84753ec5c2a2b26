#pragma once
// frmImportFiles: the import dialog. The caller sets LibIdx, ParentID and Filenames and shows it
// modally (Prompts::showModal); once shown, Timer1 fires once after 50 ms and runs
// ImportFiles(LibIdx, ParentID, Filenames) while the dialog shows the progress:
//   Label1   "Importing " + path during a file, "Imported " + ImportCnt + " files" at the end;
//   pb1      the level being worked on (Max = its number of paths, Value = those done);
//   caption  "Message", then "Imported " + ImportCnt + " files" from the first imported file on.
// cmdOK is disabled while the import runs and closes the dialog afterwards; cmdCancel (and
// Escape or closing the window while the import runs) only sets the cancel flag, which the import
// tests before each path at every nesting level, after letting pending events run.
// A path that is neither file nor folder shows path + "doesn't exist" and the import goes on. Any
// other failure shows "importfile error: when " + path + " Save block " + source + "->" +
// description, ends the whole import and closes the dialog (what was imported before stays). A
// full disk ends it the same way with "The disk is full: " + ImportCnt + " files were imported,
// the rest were not." (warning icon), ImportCnt counting only what is stored.
// Each folder's new collection gets a node in the main window's tree (under the node of its
// parent collection, tag "GRO", image "vclosed") once its batch is committed.
//
// The work itself is files::Importer (see its header for the durability rules).
// Threading: user-interface thread only.

#include "files/ImportObserver.h"
#include "files/Importer.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zelvik {

class LibraryRegister;
class TreeView;

class frmImportFiles : public QDialog, private files::ImportObserver
{
    Q_OBJECT
public:
    // `libraries` gives the library's connection and path, `tree` receives the nodes of new
    // collections; both must outlive the dialog.
    frmImportFiles(LibraryRegister &libraries, TreeView &tree, QWidget *parent = nullptr);
    ~frmImportFiles() override;

    // Set by the caller before showing the dialog.
    qint16 LibIdx = 0;
    QString ParentID;
    QStringList Filenames;
    // Files and folders imported by this dialog so far, all nesting levels together.
    qint64 ImportCnt = 0;

    QLabel *Label1 = nullptr;
    QProgressBar *pb1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QTimer *Timer1 = nullptr;

    // Imports `paths` into collection `ParentID` of library `LibIdx` (see the top of this header).
    // An empty list does nothing (cmdOK stays enabled). Emits importFinished() at the end.
    void ImportFiles(qint16 LibIdx, const QString &ParentID, const QStringList &paths);

    // The test seam of files::Importer (not owned), applied to the next ImportFiles.
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }
    // The batching of the next ImportFiles (the defaults of files::ImportOptions otherwise).
    void setOptions(const files::ImportOptions &options) { m_options = options; }

Q_SIGNALS:
    // ImportFiles has ended (by its last path, by Cancel or by a failure; after a failure the
    // dialog is already closed).
    void importFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool proceed() override;
    bool stillWaiting() override;
    void fileStarting(const QString &path) override;
    void progress(qint64 done, qint64 total, qint64 importCnt) override;
    void fileImported(qint64 importCnt) override;
    void collectionAdded(const QString &parentId, const QString &id, const QString &name) override;
    void pathMissing(const QString &path) override;

    LibraryRegister &m_libraries;
    TreeView &m_tree;
    qint16 m_runLibIdx = 0;
    qint64 m_countBefore = 0;
    bool m_timerStarted = false;
    bool m_importing = false;
    bool m_cancel = false;
    db::FaultInjector *m_faults = nullptr;
    files::ImportOptions m_options;
};

} // namespace zelvik
