#include "files/frmUpdate.h"

#include "files/BlockUpdate.h"
#include "shell/services/Prompts.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

Q_LOGGING_CATEGORY(lcUpdate, "zelvik.files.update")

namespace zelvik {

frmUpdate::frmUpdate(db::Connection &connection, const QString &databasePath,
                     std::function<db::Recordset *()> rs, const QStringList &itemIds,
                     QWidget *parent)
    : QDialog(parent), m_connection(connection), m_databasePath(databasePath), m_rs(std::move(rs)),
      m_itemIds(itemIds)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Update files"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(500, 250);

    Text1 = new QTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Text1, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUpdate::reject);
    connect(Timer1, &QTimer::timeout, this, &frmUpdate::Timer1_Timer);
    cmdOK->setEnabled(false);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmUpdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        Timer1->start(50);
    }
}

void frmUpdate::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void frmUpdate::appendLog(const QString &text)
{
    QTextCursor cursor(Text1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    Text1->setTextCursor(cursor);
    Text1->ensureCursorVisible();
}

void frmUpdate::finish()
{
    cmdOK->setEnabled(true);
    m_done = true;
    Q_EMIT updateFinished();
}

void frmUpdate::Timer1_Timer()
{
    Timer1->stop();
    std::vector<files::UpdateCandidate> candidates;
    for (const QString &id : m_itemIds) {
        db::Recordset *rs = m_rs();
        files::UpdateCandidate candidate;
        files::ScanResult result = files::ScanResult::NoRow;
        try {
            if (rs && rs->isOpen())
                result = files::scanItem(m_connection, m_databasePath, *rs, id, candidate);
        } catch (const db::DbError &e) { // the row cannot be read: as if it were not there
            qCInfo(lcUpdate) << "cannot scan item" << id << e.message();
        }
        if (result == files::ScanResult::NoRow)
            Prompts::msgBox(QStringLiteral("Error!"));
        else if (result == files::ScanResult::Candidate)
            candidates.push_back(candidate);
        if (m_cancelled) // the window was closed while the message was up
            break;
    }
    if (m_cancelled) {
        finish();
        return;
    }
    if (candidates.empty()) {
        Text1->setPlainText(QStringLiteral("All files are uptodate"));
        finish();
        cmdOK->setFocus();
        return;
    }
    qint64 updated = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        QCoreApplication::processEvents();
        Q_EMIT candidateStarting(int(i));
        if (m_cancelled) {
            finish();
            return;
        }
        const files::UpdateCandidate &candidate = candidates[i];
        appendLog(QStringLiteral("Updating ") + candidate.path + QStringLiteral(" ... "));
        const QString error = files::updateCandidate(m_connection, candidate);
        if (error.isEmpty()) {
            ++updated;
            appendLog(QStringLiteral("ok\n"));
        } else {
            qCInfo(lcUpdate) << "cannot update" << candidate.path << error;
            appendLog(QStringLiteral("failed: ") + error + u'\n');
        }
    }
    appendLog(QStringLiteral("Total ") + QString::number(updated) +
              QStringLiteral(" files are updated\n"));
    finish();
}

} // namespace zelvik
