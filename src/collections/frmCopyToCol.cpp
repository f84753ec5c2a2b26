/*
 * Shows the progress of a copy and runs it: CopyToCollection prepares the window, hands the ids to
 * collections::ItemCopier and gets called back through the CopyObserver methods while the copier
 * works. The copy runs on the calling thread, so painting depends on itemStarting and on the
 * direct repaint in copying. m_copying is the shared state that ties this together: while it is
 * set, closing is refused and a second copy is turned away. It has to be cleared before any
 * message box, and on the error path too, or the window could not be closed.
 */
#include "collections/frmCopyToCol.h"

#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

Q_LOGGING_CATEGORY(lcCopyDialog, "zelvik.collections.copydialog")

namespace zelvik {

frmCopyToCol::frmCopyToCol(LibraryRegister &libraries, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_libraries(libraries)
{
    setObjectName(QStringLiteral("frmCopyToCol"));
    setWindowTitle(QStringLiteral("Message"));
    setModal(false);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);

    pb1 = new QProgressBar(this);
    pb1->setObjectName(QStringLiteral("pb1"));
    // An empty bar needs a range above zero, since QProgressBar shows a busy animation for the
    // range 0 to 0.
    pb1->setRange(0, 1);
    pb1->setValue(0);
    pb1->setTextVisible(false);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // QDialog makes its push buttons auto-default, so Enter could press one of them; switching it
    // off leaves closing to a deliberate click or key.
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
    setFixedSize(500, 130);

    // Both buttons go through close() and so through closeEvent, which holds the check for a
    // running copy.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

frmCopyToCol::~frmCopyToCol() = default;

void frmCopyToCol::closeEvent(QCloseEvent *event)
{
    if (m_copying) {
        event->ignore(); // the copy runs to its end; the window goes afterwards
        return;
    }
    QDialog::closeEvent(event);
}

// Escape calls reject() directly without a close event, so the check in closeEvent alone would let
// that key hide the window during a copy.
void frmCopyToCol::reject()
{
    if (!m_copying)
        QDialog::reject();
}

void frmCopyToCol::itemStarting()
{
    // Paint, but take no clicks or keys: a command run from here could close a library or start
    // a copy under the running one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmCopyToCol::copying(const QString &name)
{
    Label1->setText(name);
    // repaint() draws at once; an ordinary update would wait for the event loop, which does not
    // run while an item is being copied.
    Label1->repaint();
}

void frmCopyToCol::progress(qint64 done, qint64 total)
{
    // The bar takes int while the counts are 64-bit, so both are capped at the largest int. Past
    // that point the bar stays full instead of wrapping to a negative value.
    const int max = int(std::min<qint64>(total, std::numeric_limits<int>::max()));
    if (pb1->maximum() != max)
        pb1->setRange(0, max);
    pb1->setValue(int(std::min<qint64>(done, max)));
}

bool frmCopyToCol::CopyToCollection(qint16 srcLibIdx, qint16 DstLibIdx, const QString &DstParentID,
                                    const QString &srcIDs, const QString &DstColName,
                                    qint64 *topLevelDone)
{
    // Set before the first return, so a refused or failed call leaves 0 and not the caller's old
    // value.
    if (topLevelDone)
        *topLevelDone = 0;
    if (m_copying)
        return false;
    // "12;15;" splits into "12", "15" and an empty part, and the last is dropped. An empty string
    // yields one empty part, so the list ends up empty. The closing ";" is required: "12;15" would
    // lose 15.
    QStringList ids = srcIDs.split(QLatin1Char(';'));
    ids.removeLast(); // the parts before the last, empty, one

    setWindowTitle(QStringLiteral("Copying to ") + DstColName + QStringLiteral(" ..."));
    pb1->setRange(0, int(std::min<qsizetype>(ids.size(), std::numeric_limits<int>::max())));
    pb1->setValue(0);
    cmdOK->setEnabled(false);

    bool complete = false;
    // Set before the copier is created because its callbacks process events, and closeEvent and
    // reject must already see the copy as running.
    m_copying = true;
    try {
        db::Connection &source = m_libraries.Connection(srcLibIdx);
        db::Connection &destination = m_libraries.Connection(DstLibIdx);
        collections::ItemCopier copier(source, m_libraries.Path(srcLibIdx), destination,
                                       m_libraries.Path(DstLibIdx), this);
        copier.setOptions(m_options);
        copier.setFaultInjector(m_faults);
        const collections::CopyResult result = copier.copyItems(ids, DstParentID);
        // Adds to the count of earlier copies in this window: 5 items and then 3 give "Total 8
        // items are copied". Items copied before a failure count as well.
        CopiedCnt += result.copied;
        if (topLevelDone)
            *topLevelDone = result.topLevelDone;
        complete = !result.failure;
        pb1->setValue(pb1->maximum());
        Label1->setText(QStringLiteral("Total ") + QString::number(CopiedCnt) +
                        QStringLiteral(" items are copied"));
        cmdOK->setEnabled(true);
        // Cleared before the message box, whose event loop lets the user act on this window; with
        // the flag still set, closing it would be ignored.
        m_copying = false;
        if (result.failure)
            Prompts::msgBox(result.failure->message());
    } catch (const db::DbError &e) { // a library that is no longer open
        m_copying = false;
        cmdOK->setEnabled(true);
        qCWarning(lcCopyDialog) << e.message();
        Prompts::msgBox(e.message());
    }
    m_copying = false;
    // Sent after success and failure alike, but not when the call was refused because another copy
    // was running.
    Q_EMIT copyFinished();
    return complete;
}

} // namespace zelvik
