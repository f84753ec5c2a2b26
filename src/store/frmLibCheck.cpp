/*
 * Shows the result of a library check and runs the repairs the user agrees to. check() fills the
 * report and remembers the path it examined; cmdRepair_Click() compares that path with the one now
 * registered under LibIdx, makes a fresh report and acts on that one. Questions come before each
 * change, and past the first guard the method ends in the signals, if rows changed, and another
 * check(). LibIdx must be set before either method is useful, since both look the connection up by
 * it.
 */
#include "store/frmLibCheck.h"

#include "shell/services/Prompts.h"
#include "store/LibraryChecker.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvik {

frmLibCheck::frmLibCheck(LibraryRegister &libraries, QWidget *owner)
    : QDialog(owner), m_libraries(libraries)
{
    setObjectName(QStringLiteral("frmLibCheck"));
    setWindowTitle(QStringLiteral("Check Library"));
    txtReport = new QPlainTextEdit(this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    txtReport->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Long paths are scrolled instead of broken, and the fixed font below keeps columns aligned.
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cmdRepair = new QPushButton(QStringLiteral("Repair ..."), this);
    cmdRepair->setObjectName(QStringLiteral("cmdRepair"));
    cmdCheck = new QPushButton(QStringLiteral("Check Again"), this);
    cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Enter closes the window instead of starting a repair.
    cmdClose->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRepair);
    buttons->addWidget(cmdCheck);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtReport);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(cmdRepair, &QPushButton::clicked, this, &frmLibCheck::cmdRepair_Click);
    connect(cmdCheck, &QPushButton::clicked, this, &frmLibCheck::check);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmLibCheck::check()
{
    // Switched off first, so that the early return and a failed check both leave it off; only a
    // finished report with something to repair turns it on.
    cmdRepair->setEnabled(false);
    db::Connection *connection = m_libraries.connectionOrNull(LibIdx);
    if (!connection) {
        txtReport->setPlainText(QStringLiteral("The library is not open."));
        return;
    }
    // Kept for cmdRepair_Click: LibIdx alone does not tell whether another library has taken the
    // same index since.
    m_path = m_libraries.Path(LibIdx);
    setWindowTitle(QStringLiteral("Check Library - ") + m_path);
    try {
        const store::LibraryCheckReport report = store::checkLibrary(*connection, m_path);
        txtReport->setPlainText(report.text());
        cmdRepair->setEnabled(report.repairable());
    } catch (const db::DbError &e) {
        // The path is put in front because no report exists to name the library.
        txtReport->setPlainText(QStringLiteral("Library: ") + m_path + u'\n' +
                                QStringLiteral("The check failed: ") + e.message());
    }
}

void frmLibCheck::cmdRepair_Click()
{
    db::Connection *connection = m_libraries.connectionOrNull(LibIdx);
    // Covers both a closed library and an index now used by another one, for which the user never
    // saw a report.
    if (!connection || m_libraries.Path(LibIdx) != m_path) {
        Prompts::msgBox(QStringLiteral("The library checked is no longer open; nothing was "
                                       "repaired."),
                        MsgButtons::OK, windowTitle(), MsgIcon::Warning);
        check();
        return;
    }
    // Declared outside the try block so that it outlives an exception: when the lost items were
    // handed over and the recount then throws, the views are still told about the first change.
    bool changedRows = false;
    try {
        // Checked again: the report shown may be old.
        const store::LibraryCheckReport report = store::checkLibrary(*connection, m_path);
        // One question covers both database repairs, and its text lists only those that the new
        // report calls for.
        if (report.canHandLostItems() || report.canRecount()) {
            QStringList what;
            if (report.canHandLostItems())
                what << QStringLiteral("link the items without any link into the collection "
                                       "for lost items");
            if (report.canRecount())
                what << QStringLiteral("count the links of %1 items again")
                            .arg(report.wrongLinkCounts.size());
            if (Prompts::msgBox(QStringLiteral("Repair the library ") + m_path +
                                    QStringLiteral(":\n") + what.join(u'\n') + u'?',
                                MsgButtons::YesNo, windowTitle(),
                                MsgIcon::Question) == MsgResult::Yes) {
                if (report.canHandLostItems()) {
                    store::handLostItems(*connection, report, m_faults);
                    // Set only after the call has returned, so a repair that throws does not count
                    // as a change.
                    changedRows = true;
                }
                if (report.canRecount()) {
                    store::recountLinks(*connection, report, m_faults);
                    changedRows = true;
                }
            }
        }
        // A separate question, asked even when the database repairs were declined. Removing these
        // files does not set changedRows, as the signals concern rows only.
        if (report.canRemoveOrphans()) {
            const QString text = QStringLiteral("No item names these files in ") +
                                 myDB::TempDir(m_path) + QStringLiteral(":\n") +
                                 report.orphans.join(u'\n') + QStringLiteral("\nRemove them?");
            if (Prompts::msgBox(text, MsgButtons::YesNo, windowTitle(), MsgIcon::Question) ==
                MsgResult::Yes)
                store::removeOrphans(*connection, m_path, report.orphans, m_faults);
        }
    } catch (const db::DbError &e) {
        // An exception from any step skips the remaining ones, then control goes on to the signals
        // and the new check below.
        Prompts::msgBox(QStringLiteral("The repair stopped: ") + e.message() +
                            QStringLiteral("\nThe library is checked again."),
                        MsgButtons::OK, windowTitle(), MsgIcon::Critical);
    }
    if (changedRows) {
        Q_EMIT treeChanged(LibIdx);
        Q_EMIT libraryChanged(LibIdx);
    }
    // Runs after a refusal too, so the report and the state of "Repair ..." match the library as
    // it is now.
    check();
}

} // namespace zelvik
