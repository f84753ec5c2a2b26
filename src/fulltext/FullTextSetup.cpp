// frmMain's content-index part: the indexer that follows the register's libraries, and the
// status-bar panel showing its progress.
#include "fulltext/FullTextIndexer.h"
#include "shell/frmMain.h"

#include <QLabel>
#include <QStatusBar>

namespace zelvik {

void frmMain::setupFullText()
{
    auto *indexer = new fulltext::FullTextIndexer(*m_register, this);
    indexer->setObjectName(QStringLiteral("fullTextIndexer"));
    auto *panel = new QLabel(sbMain);
    panel->setObjectName(QStringLiteral("sbFullText"));
    panel->setMargin(2);
    sbMain->addPermanentWidget(panel);
    connect(indexer, &fulltext::FullTextIndexer::progressChanged, panel,
            [indexer, panel](qint16) { panel->setText(indexer->statusText()); });
}

} // namespace zelvik
