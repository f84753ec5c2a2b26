#pragma once
// frmLibPro: the library properties dialog of "Property" in a library root's menu. Modeless; it
// shows one open library (LibIdx, set by the caller before show()): caption and "DB name:" its
// database path, "DB size:" the file's whole kilobytes + " KB", "Modified Date:" the file's
// last change in the system's short date and time format, "Temporary Dir :" path + "_tmp",
// "Backup:" the backup's path or "No backup yet" (read when the dialog is shown; "Compact" does
// not refresh it).
//
// Buttons, left to right: "Exit" (default and Escape), "Property" (the desktop's properties sheet
// of the database file; "Error" when none is shown), "Compact", "Restore", "Open Temp" (the
// temporary directory in the desktop's file browser). "Compact" and "Restore" run compactdb (see
// LibraryMaintenance.h): before the library's connection is closed the dialog emits
// releaseLibrary (the window closes the list's result set), and once it is open again
// treeChanged and libraryChanged (the window rebuilds the branch and refreshes the list).
// Success shows "Compact finished!" / "Restore successfully!"; a failure shows its reason and that
// the library kept its data; a library that could not be opened again is reported as closed.
// The dialog is centred on its owner (QDialog's own placement). Every message goes through
// Prompts; the desktop is reached through APIStuff. Threading: user-interface thread only.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zelvik {

class LibraryRegister;

namespace db {
class FaultInjector;
}

class frmLibPro : public QDialog
{
    Q_OBJECT
public:
    explicit frmLibPro(LibraryRegister &libraries, QWidget *owner = nullptr);

    // The library shown; set before show().
    qint16 LibIdx = -1;

    QLabel *lblName = nullptr;
    QLabel *lblSize = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblTemp = nullptr;
    QLabel *lblBackup = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdProperty = nullptr;
    QPushButton *cmdCompact = nullptr;
    QPushButton *cmdRestore = nullptr;
    QPushButton *cmdOpenTemp = nullptr;

    // Fills the rows and the caption for LibIdx (the dialog's load; run when it is shown).
    void loadLibrary();

    void cmdProperty_Click();
    void cmdCompact_Click();
    void cmdRestore_Click();
    void cmdOpenTemp_Click();

    // The test seam of the compaction and the restore (not owned; null for none).
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }

Q_SIGNALS:
    void releaseLibrary(qint16 libIdx);
    void treeChanged(qint16 libIdx);
    void libraryChanged(qint16 libIdx);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString databasePath() const;
    void showSize();
    void afterReconnect(bool reconnected);

    LibraryRegister &m_libraries;
    db::FaultInjector *m_faults = nullptr;
    QString m_path; // the path shown: the library's, kept when it is closed meanwhile
};

} // namespace zelvik
