#pragma once
// The real main window for the browse tests, with one library whose content a test writes before
// the window opens it (so the tree shows its collections and queries).
//
//   BrowseWindow w;
//   LibraryContent c = w.content();
//   const QString papers = c.collection("0", "Papers");
//   w.open();                       // AddLibrary; library index 0
//   w.main().selectNode(w.node(papers));

#include "LibraryContent.h"
#include "MainWindowFixture.h"
#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"

#include <QStringList>
#include <QtTest>
#include <optional>

namespace zelvik::test {

class BrowseWindow
{
public:
    explicit BrowseWindow(const QByteArray &settingsFile = {})
        : m_fixture(settingsFile), m_path(m_fixture.makeLibrary(QStringLiteral("papers.mdb")))
    {
        m_content.emplace(m_path);
    }

    LibraryContent &content() { return *m_content; }
    // Opens the library in the window (index 0) and turns on its SQL log.
    void open()
    {
        m_content->close();
        m_content.reset();
        QVERIFY(main().AddLibrary(m_path, {}));
        main().Connection(0).setSqlLog(true);
        m_content.emplace(main().Connection(0));
    }
    QString path() const { return m_path; }

    MainWindowFixture &fixture() { return m_fixture; }
    frmMain &main() const { return m_fixture.main(); }
    ScriptedPrompts &prompts() { return m_fixture.prompts(); }
    FakeDesktop &desktop() { return m_fixture.desktop(); }
    ListView &list() const { return *main().lvListView; }
    TreeView &tree() const { return *main().tvTreeView; }

    TreeNode node(const QString &itemId) const
    {
        return tree().find(MainWindowFixture::nodeKey(0, itemId));
    }
    void select(const QString &itemId) { main().selectNode(node(itemId)); }
    // Item key of `itemId` listed under `parentId`.
    static QString itemKey(const QString &itemId, const QString &parentId)
    {
        return QStringLiteral("0ID ") + itemId + u' ' + parentId;
    }
    ListItem item(const QString &itemId, const QString &parentId) const
    {
        return list().find(itemKey(itemId, parentId));
    }

    // The listed item keys / texts of column 0 in display order.
    QStringList keys() const
    {
        QStringList result;
        for (int i = 1; i <= list().Count(); ++i)
            result << list().ListItems(i).Key();
        return result;
    }
    QStringList texts(int column = 0) const
    {
        QStringList result;
        for (int i = 1; i <= list().Count(); ++i) {
            const ListItem item = list().ListItems(i);
            result << (column == 0 ? item.Text() : item.SubItems(column));
        }
        return result;
    }
    // The item query texts the window ran on the library since the last call.
    QStringList takeQueries()
    {
        QStringList result;
        const QStringList log = main().Connection(0).executedSql();
        for (const QString &text : log) {
            if (text.startsWith(QStringLiteral("SELECT * FROM File INNER JOIN")))
                result << text;
        }
        main().Connection(0).clearSqlLog();
        return result;
    }

private:
    MainWindowFixture m_fixture;
    QString m_path;
    std::optional<LibraryContent> m_content;
};

} // namespace zelvik::test
