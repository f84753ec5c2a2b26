#pragma once
// frmUpdate: the dialog of Update All ("Update files"). Shown modally for one run: 50 ms after it
// is shown its timer ticks once and the work starts. The scan walks the given file items in list
// order ("Error!" for one whose row the list's result set does not hold) and collects the items
// whose working copy changed (files::scanItem); then each is written back (files::updateCandidate)
// with its log line "Updating " + path + " ... " + "ok", and the log ends with "Total " + N +
// " files are updated". With no candidate the log reads "All files are uptodate". OK is enabled
// at the end; OK and Cancel close the dialog.
//
// Pending window events run before each candidate (not during the scan), so that the log paints
// and Cancel can be pressed: Cancel (or closing the window) ends the run before the next
// candidate; what was written stays. A candidate that cannot be written (its block row is gone,
// its file cannot be read, a database error) gets "failed: " + the error instead of "ok", keeps
// its FileModifyDate (the next run tries it again) and is not counted in the total.
//
// Threading: user-interface thread only.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QPushButton;
class QTextEdit;
class QTimer;

namespace zelvik {

namespace db {
class Connection;
class Recordset;
} // namespace db

class frmUpdate : public QDialog
{
    Q_OBJECT
public:
    // `itemIds`: the listed items of type "FIL", in list order; `rs` gives the list's result set
    // (null: no item has a row). `connection` and `databasePath` are the listed library's.
    frmUpdate(db::Connection &connection, const QString &databasePath,
              std::function<db::Recordset *()> rs, const QStringList &itemIds,
              QWidget *parent = nullptr);

    QTextEdit *Text1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QTimer *Timer1 = nullptr;

    // The run has ended (by itself or by Cancel).
    bool isDone() const { return m_done; }

Q_SIGNALS:
    // Before candidate `index` (from 0) is written, after pending events ran.
    void candidateStarting(int index);
    // The run has ended; the log is complete.
    void updateFinished();

public Q_SLOTS:
    void reject() override; // Cancel and closing the window: also stops the run

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer1_Timer();
    void appendLog(const QString &text);
    void finish();

    db::Connection &m_connection;
    QString m_databasePath;
    std::function<db::Recordset *()> m_rs;
    QStringList m_itemIds;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_done = false;
};

} // namespace zelvik
