/*
 * Sets up a main window whose library is filled straight through its database connection, so the
 * tree and list show the content once the constructor has refreshed the tree and selected the
 * root. Tests then address rows by the plain IDs kept here, and tree nodes and list items by keys
 * derived from those IDs. The query helpers read through the main window's own connection, so they
 * stop being usable once that library is closed.
 */
#pragma once
// A main window with one library for the summary window and note editor tests: three files
// (status 21, NULL and 45), a note, and a collection "Coll" holding one file; the root is selected
// and listed.
#include "LibraryContent.h"
#include "LibraryQueries.h"
#include "MainWindowFixture.h"
#include "metadata/SummaryCommands.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryRegister.h"

#include <QAction>

namespace zelvik::test {

struct SummaryFixture
{
    MainWindowFixture w;
    // Relies on declaration order: w must be built before lib and main, because both initialisers
    // call into it.
    qint16 lib = w.addLibrary();
    frmMain &main = w.main();
    QString a, b, c, note, coll, inner;

    SummaryFixture()
    {
        LibraryContent content(main.Connection(lib));
        a = content.file(QStringLiteral("0"), QStringLiteral("alpha"), QStringLiteral("pdf"), 10,
                         21);
        b = content.file(QStringLiteral("0"), QStringLiteral("beta"), QStringLiteral("txt"), 20,
                         QVariant());
        c = content.file(QStringLiteral("0"), QStringLiteral("gamma"), QStringLiteral("doc"), 30,
                         45);
        // The outer blanks and the CRLF are deliberate: the editor tests expect the title "Note A"
        // and the text "first line\nsecond line".
        note = content.note(QStringLiteral("0"), QStringLiteral("  Note A "),
                            QStringLiteral("  first line\r\nsecond line  "));
        coll = content.collection(QStringLiteral("0"), QStringLiteral("Coll"));
        inner = content.file(coll, QStringLiteral("inner"), QStringLiteral("txt"));
        content.execute(
            QStringLiteral("UPDATE file SET author = 'Ann', keywords = 'k1' WHERE ID = ") + a);
        main.FreshTv(QString::number(lib) + QLatin1Char(';'));
        select(QStringLiteral("0"));
    }

    QString nodeKey(const QString &id) const { return MainWindowFixture::nodeKey(lib, id); }
    QString itemKey(const QString &id, const QString &parent = QStringLiteral("0")) const
    {
        // The key includes the parent, so an item inside the collection needs `coll` as the second
        // argument.
        return nodeKey(id) + QLatin1Char(' ') + parent;
    }
    void select(const QString &id)
    {
        const TreeNode node = main.tvTreeView->Nodes(nodeKey(id));
        // Selecting the node does not fill the list by itself; selectNode does that.
        main.tvTreeView->setSelectedItem(node);
        main.selectNode(node);
    }
    // Selects exactly the list items of `ids` (under the root).
    void selectItems(const QStringList &ids)
    {
        main.lvListView->setSelectedItem(ListItem());
        for (const QString &id : ids)
            main.lvListView->ListItems(itemKey(id)).setSelected(true);
    }
    void trigger(const char *name)
    {
        main.findChild<QAction *>(QString::fromLatin1(name))->trigger();
    }
    SummaryCommands &commands() const { return *main.summaryCommands(); }
    frmNewSummary *window() const { return commands().summaryWindow(); }
    frmNote *editor() const { return commands().noteEditor(); }
    QStringList rows(const QString &sql) { return test::rows(main.Connection(lib), sql); }
    QString field(const QString &id, const QString &column)
    {
        // A missing row gives an empty string, just as an empty column does.
        return rows(QStringLiteral("select ") + column + QStringLiteral(" from file where ID = ") +
                    id)
            .value(0);
    }
    // Every column of the item's row, for "nothing was written".
    QString wholeRow(const QString &id)
    {
        return rows(QStringLiteral("select * from file where ID = ") + id).value(0);
    }
};

} // namespace zelvik::test
