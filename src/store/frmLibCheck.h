#pragma once
// frmLibCheck: the report window of "Check Library ..." in a library root's menu. Modeless; it
// checks one open library (LibIdx, set before check()) with store::checkLibrary and shows the
// report in a read-only text field whose text can be selected and copied. "Repair ..." is
// enabled when something is repairable: it asks once for the database repairs (the items
// without links handed to the collection for lost items, then the link counts recounted, each
// in its own transaction), then lists the orphan files and removes them only when the user
// agrees; afterwards the library is checked again and the new report shown. A repair that
// changed rows emits treeChanged and libraryChanged (the window rebuilds the branch and the
// list). A library closed or replaced since the check is not repaired. Every question and
// failure goes through Prompts. Threading: user-interface thread only.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace zelvik {

class LibraryRegister;

namespace db {
class FaultInjector;
}

class frmLibCheck : public QDialog
{
    Q_OBJECT
public:
    explicit frmLibCheck(LibraryRegister &libraries, QWidget *owner = nullptr);

    qint16 LibIdx = -1;

    QPlainTextEdit *txtReport = nullptr;
    QPushButton *cmdRepair = nullptr;
    QPushButton *cmdCheck = nullptr;
    QPushButton *cmdClose = nullptr;

    // Checks LibIdx and shows the report (also "Check Again").
    void check();
    void cmdRepair_Click();

    // The test seam for the repairs (not owned).
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }

Q_SIGNALS:
    void treeChanged(qint16 libIdx);
    void libraryChanged(qint16 libIdx);

private:
    LibraryRegister &m_libraries;
    QString m_path; // the library checked
    db::FaultInjector *m_faults = nullptr;
};

} // namespace zelvik
