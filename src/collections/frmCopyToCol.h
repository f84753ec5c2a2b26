#pragma once
// frmCopyToCol: the modeless progress window of a copy between collections (of one library or of
// two). The caller shows it without waiting, then calls CopyToCollection; the window stays open
// afterwards until the user closes it with "OK" or "Cancel", and a further copy started while it
// is open uses the same window (the copied count goes on).
//   title    "Message", then "Copying to " + DstColName + " ..." once a copy starts;
//   Label1   the name of the item being copied, at the end "Total " + CopiedCnt +
//            " items are copied";
//   pb1      the top-level items done;
//   cmdOK    disabled while a copy runs; "OK" and "Cancel" close the window (neither stops a
//            copy: a copy cannot be cancelled).
// Before each item the copy lets pending events run except the user's input, so the window
// repaints but no command (closing a library, a second copy) can start under the running copy.
// A failure ends the copy with the message CopyFailure::message() (what was copied before it
// stays); the summary line is written either way.
//
// The work itself is collections::ItemCopier (see its header for what a copy is and for the
// durability rules). Threading: user-interface thread only.

#include "collections/ItemCopier.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelvik {

class LibraryRegister;

class frmCopyToCol : public QDialog, private collections::CopyObserver
{
    Q_OBJECT
public:
    // `libraries` gives the connections and paths; it must outlive the window.
    explicit frmCopyToCol(LibraryRegister &libraries, QWidget *parent = nullptr);
    ~frmCopyToCol() override;

    QLabel *Label1 = nullptr;
    QProgressBar *pb1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    // Items copied (rows created, at every level) since the window opened.
    qint64 CopiedCnt = 0;

    // Copies each ID of `srcIDs` (each followed by ";") of library `srcLibIdx`, with its live
    // content, under collection `DstParentID` of library `DstLibIdx`; `DstColName` is the
    // destination's display path. Returns when the copy has ended: true when every item was
    // copied, false after a failure (reported in a message box; an index that names no open
    // library is one) or when another copy is running. `topLevelDone`, when given, receives the
    // number of the first IDs whose copy is complete.
    bool CopyToCollection(qint16 srcLibIdx, qint16 DstLibIdx, const QString &DstParentID,
                          const QString &srcIDs, const QString &DstColName,
                          qint64 *topLevelDone = nullptr);

    // The test seam of collections::ItemCopier (not owned), applied to the next copies.
    void setFaultInjector(db::FaultInjector *faults) { m_faults = faults; }
    void setOptions(const collections::CopyOptions &options) { m_options = options; }
    bool isCopying() const { return m_copying; }

Q_SIGNALS:
    // A CopyToCollection has ended.
    void copyFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void itemStarting() override;
    void copying(const QString &name) override;
    void progress(qint64 done, qint64 total) override;

    LibraryRegister &m_libraries;
    db::FaultInjector *m_faults = nullptr;
    collections::CopyOptions m_options;
    bool m_copying = false;
};

} // namespace zelvik
