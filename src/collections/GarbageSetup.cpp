// frmMain's garbage collection: "Collect Garbage " of the Tools menu and the hidden button
// "Find Garbage" run GarbageCommand on the current library.
#include "collections/GarbageCommand.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace zelvik {

void frmMain::setupGarbage()
{
    auto *command = new GarbageCommand(
        *m_register, *tvTreeView, [this] { return CurLibIdx; }, this);
    auto *entry = new QAction(QStringLiteral("Collect Garbage "), mnuTools);
    entry->setObjectName(QStringLiteral("mnuToolsColGarbage"));
    mnuTools->addAction(entry);
    connect(entry, &QAction::triggered, command, &GarbageCommand::collect);
    // Never shown: it runs the same action when clicked.
    auto *button = new QPushButton(QStringLiteral("Find Garbage"), this);
    button->setObjectName(QStringLiteral("cmdFindG"));
    button->setVisible(false);
    connect(button, &QPushButton::clicked, entry, &QAction::trigger);

    connect(command, &GarbageCommand::libraryChanged, this, &frmMain::RefreshList);
    connect(command, &GarbageCommand::treeChanged, this,
            [this](qint16 libIdx) { FreshTv(QString::number(libIdx) + QLatin1Char(';')); });
}

} // namespace zelvik
