// frmMain's content-index part: the indexer that follows the register's libraries, and the
// status-bar panel showing its progress.
#include "collections/PlacementCommands.h"
#include "files/FileCommands.h"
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

    // Imports and copies add items: their library's indexer looks at once rather than at its
    // next poll.
    const auto nudge = [indexer](qint16 libIdx) { indexer->nudgeLibrary(libIdx); };
    if (m_fileCommands)
        connect(m_fileCommands, &FileCommands::libraryChanged, indexer, nudge);
    for (auto *placement : findChildren<PlacementCommands *>(Qt::FindDirectChildrenOnly))
        connect(placement, &PlacementCommands::libraryChanged, indexer, nudge);
}

} // namespace zelvik
