// The library properties dialog frmLibPro on the real main window: "Property" of a library root's
// menu, the rows it shows, "Compact" (the earlier state kept as backup, the connection reopened
// under the same index, the branch rebuilt and the list refilled), "Restore", the desktop's
// properties sheet and "Open Temp", and what happens with a missing or damaged backup, a
// database deleted from outside and a failing compaction.
#include "FileBytes.h"
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "shell/controls/ListView.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "store/LibraryMaintenance.h"
#include "store/LibraryRegister.h"
#include "store/engine/Compact.h"
#include "store/engine/Connection.h"
#include "store/engine/FaultInjector.h"
#include "store/engine/Recordset.h"
#include "store/frmLibPro.h"
#include "store/myDB.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <cerrno>

using namespace zelvik;
using zelvik::test::fileBytes;
using zelvik::test::MainWindowFixture;
using zelvik::test::writeFileBytes;

namespace {

QStringList items(frmMain &main, qint16 libIdx)
{
    QStringList rows;
    db::Recordset rs;
    rs.open(QStringLiteral("select ID, name from file order by ID"), main.Connection(libIdx));
    while (!rs.isEOF()) {
        rows << rs.value(QStringLiteral("ID")).toString() + u'|' +
                    rs.value(QStringLiteral("name")).toString();
        rs.moveNext();
    }
    return rows;
}

// A library with collections, some of them deleted again (so compaction has pages to free), its
// root selected so that the list shows it.
struct Window
{
    MainWindowFixture w;
    qint16 lib = -1;
    QString path;

    Window()
    {
        w.addLibrary(QStringLiteral("other.mdb")); // index 0: another library stays open
        lib = w.addLibrary(QStringLiteral("papers.mdb"));
        path = w.main().Path(lib);
        for (int i = 0; i < 40; ++i)
            addCollection(QStringLiteral("Collection %1 ").arg(i) + QString(200, u'x'));
        w.main().Connection(lib).execute(QStringLiteral("DELETE FROM file WHERE ID > 120"));
        w.main().FreshTv(QString::number(lib) + u';');
        w.main().selectNode(w.main().tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, "0")));
    }
    frmMain &main() { return w.main(); }
    QStringList items() { return ::items(main(), lib); }
    QString addCollection(const QString &name)
    {
        return myDB::NewItem(main().libraries(), lib, QStringLiteral("0"), name,
                             QStringLiteral("GRO"), {});
    }
    QString backup() const { return path + QStringLiteral("_tmp/backup.mdb"); }
    // "Property" of the library root's menu; returns the dialog it showed.
    frmLibPro *open()
    {
        main().tvTreeView->setSelectedItem(
            main().tvTreeView->Nodes(MainWindowFixture::nodeKey(lib, "0")));
        main().findChild<QAction *>(QStringLiteral("popmnu_lib_pro"))->trigger();
        const auto dialogs = main().findChildren<frmLibPro *>();
        return dialogs.isEmpty() ? nullptr : dialogs.last();
    }
    // Presses `button` and answers the one message it shows with OK; returns that message.
    QString press(QPushButton *button)
    {
        w.prompts().clearRecords();
        w.prompts().queueMessage(MsgResult::OK);
        button->click();
        const QStringList texts = w.prompts().messageTexts();
        return texts.size() == 1 && w.prompts().allAnswered() ? texts.first()
                                                              : texts.join(u"<and>");
    }
    // The list's rows by key.
    QStringList listKeys()
    {
        QStringList keys;
        ListView &list = *main().lvListView;
        for (int i = 1; i <= list.Count(); ++i)
            keys << list.ListItems(i).Key();
        return keys;
    }
};

} // namespace

class TestLibraryProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // "Property" ends the menu's own entries, after its separator; only the library check and
    // the duplicate finder, later commands, come after it.
    void propertyIsTheLastEntryOfTheLibraryMenu()
    {
        MainWindowFixture w;
        QMenu *menu = w.main().mnupop_lib;
        const auto actions = menu->actions();
        qsizetype at = -1;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions[i]->objectName() == u"popmnu_lib_pro")
                at = i;
        }
        QVERIFY(at >= 1);
        QCOMPARE(actions[at]->text(), QStringLiteral("Property"));
        QVERIFY(actions.at(at - 1)->isSeparator());
        QStringList after;
        for (qsizetype i = at + 1; i < actions.size(); ++i)
            after << actions[i]->objectName();
        QCOMPARE(after, (QStringList{"popmnu_lib_check", "popmnu_lib_dupes"}));
    }

    void dialogShowsTheLibrary()
    {
        Window t;
        QPointer<frmLibPro> dialog = t.open();
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        QCOMPARE(dialog->LibIdx, t.lib);
        QCOMPARE(dialog->windowTitle(), t.path);
        QCOMPARE(dialog->lblName->text(), t.path);
        QCOMPARE(dialog->lblSize->text(), compactdb::sizeText(QFileInfo(t.path).size()));
        QCOMPARE(dialog->lblTemp->text(), t.path + QStringLiteral("_tmp"));
        QCOMPARE(dialog->lblBackup->text(), QStringLiteral("No backup yet"));
        QVERIFY(!dialog->lblDate->text().isEmpty());
        QVERIFY(dialog->cmdExit->isDefault());
        // The main window goes on working while it is open.
        QVERIFY(t.main().isEnabled());
        dialog->cmdExit->click();
        QTRY_VERIFY(dialog.isNull());
    }

    void sizeIsInWholeKilobytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0 KB";
        QTest::newRow("1,023 bytes") << qint64(1023) << "0 KB";
        QTest::newRow("1,024 bytes") << qint64(1024) << "1 KB";
        QTest::newRow("just under 2 KB") << qint64(2047) << "1 KB";
        QTest::newRow("5 GB") << qint64(5) * 1024 * 1024 * 1024 << "5242880 KB";
    }
    void sizeIsInWholeKilobytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(compactdb::sizeText(bytes), text);
    }

    // Compacting twice leaves as backup the database as it was after the first compaction; a
    // restore then brings that state back and the backup stays.
    void compactTwiceThenRestore()
    {
        Window t;
        const QStringList content = t.items();
        const QStringList shown = t.listKeys();
        QVERIFY(!shown.isEmpty());
        const QByteArray original = fileBytes(t.path);
        db::Connection *connection = t.main().libraries().connectionOrNull(t.lib);
        const db::Recordset *listed = t.main().rs.get();
        frmLibPro *dialog = t.open();

        QCOMPARE(t.press(dialog->cmdCompact), QStringLiteral("Compact finished!"));
        QCOMPARE(fileBytes(t.backup()), original);
        const QByteArray first = fileBytes(t.path);
        QVERIFY(first.size() < original.size());
        QCOMPARE(dialog->lblSize->text(), compactdb::sizeText(first.size()));
        // The "Backup:" row stays as it was until the dialog is shown again.
        QCOMPARE(dialog->lblBackup->text(), QStringLiteral("No backup yet"));
        // The same index, a new connection, the branch and the list built from it.
        QVERIFY(t.main().libraries().isOpen(t.lib));
        QCOMPARE(t.main().Path(t.lib), t.path);
        QCOMPARE(t.main().LIB_CNT(), qint16(2));
        QCOMPARE(t.items(), content);
        QVERIFY(!t.main().tvTreeView->find(MainWindowFixture::nodeKey(t.lib, "100")).isNull());
        QCOMPARE(t.listKeys(), shown);
        QVERIFY(t.main().rs && t.main().rs->isOpen());
        QVERIFY(t.main().rs.get() != listed);
        t.main().rs->requery();
        QVERIFY(t.main().libraries().isOpen(0));
        // The register's connection object is the one a component may hold, open again.
        QCOMPARE(t.main().libraries().connectionOrNull(t.lib), connection);

        const QString later = t.addCollection(QStringLiteral("Added after the first"));
        const QStringList afterFirst = t.items();
        const QByteArray beforeSecond = fileBytes(t.path);
        QCOMPARE(t.press(dialog->cmdCompact), QStringLiteral("Compact finished!"));
        QCOMPARE(fileBytes(t.backup()), beforeSecond);
        QVERIFY(t.main().tvTreeView->find(MainWindowFixture::nodeKey(t.lib, later)).isNull() ==
                false);

        t.addCollection(QStringLiteral("Added after the second"));
        QCOMPARE(t.press(dialog->cmdRestore), QStringLiteral("Restore successfully!"));
        QCOMPARE(t.items(), afterFirst);
        QCOMPARE(fileBytes(t.backup()), beforeSecond);
        QCOMPARE(dialog->lblSize->text(), compactdb::sizeText(beforeSecond.size()));
        QVERIFY(!QFileInfo::exists(t.path + QStringLiteral("-journal")));
        QVERIFY(t.main().rs && t.main().rs->isOpen());

        // Shown again, the dialog names the backup.
        dialog->close();
        QCOMPARE(t.open()->lblBackup->text(), t.backup());
    }

    // "Restore" after "Compact" brings back the database as it was before the compaction.
    void restoreAfterCompactBringsBackTheEarlierState()
    {
        Window t;
        const QStringList content = t.items();
        const QStringList shown = t.listKeys();
        frmLibPro *dialog = t.open();
        QCOMPARE(t.press(dialog->cmdCompact), QStringLiteral("Compact finished!"));
        t.addCollection(QStringLiteral("Added after compacting"));
        QVERIFY(t.items() != content);
        QCOMPARE(t.press(dialog->cmdRestore), QStringLiteral("Restore successfully!"));
        QCOMPARE(t.items(), content);
        QVERIFY(QFileInfo(t.backup()).isFile());
        QCOMPARE(t.listKeys(), shown);
    }

    void restoreRefusesAMissingOrBadBackup_data()
    {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QString() << "No backup.mbd to restore";
        QTest::newRow("not a library") << "garbage"
                                       << "not a library";
        QTest::newRow("damaged") << "half"
                                 << "damaged";
    }
    void restoreRefusesAMissingOrBadBackup()
    {
        QFETCH(QString, backup);
        QFETCH(QString, message);
        Window t;
        if (backup == u"garbage")
            QVERIFY(writeFileBytes(t.backup(), QByteArray("no library here").repeated(300)));
        else if (backup == u"half")
            QVERIFY(writeFileBytes(t.backup(), fileBytes(t.path).left(2048)));
        const QByteArray before = fileBytes(t.path);
        const QStringList shown = t.listKeys();
        const db::Recordset *listed = t.main().rs.get();
        frmLibPro *dialog = t.open();
        const QString text = t.press(dialog->cmdRestore);
        if (backup.isEmpty()) {
            QCOMPARE(text, message);
        } else {
            QVERIFY2(text.startsWith(QStringLiteral("The backup could not be restored:")),
                     qPrintable(text));
            QVERIFY2(text.contains(t.backup()), qPrintable(text));
        }
        // Nothing changed: the list's result set still open on the connection, file and list.
        QCOMPARE(t.main().rs.get(), listed);
        QVERIFY(t.main().rs->isOpen());
        QCOMPARE(fileBytes(t.path), before);
        QCOMPARE(t.listKeys(), shown);
    }

    // The database deleted from outside while the dialog is open: the connection still holds the
    // data, so it is kept, and nothing is replaced.
    void aDatabaseDeletedFromOutsideIsRefused_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("Compact") << true;
        QTest::newRow("Restore") << false;
    }
    void aDatabaseDeletedFromOutsideIsRefused()
    {
        QFETCH(bool, compact);
        Window t;
        frmLibPro *dialog = t.open();
        QCOMPARE(t.press(dialog->cmdCompact), QStringLiteral("Compact finished!"));
        const QByteArray backup = fileBytes(t.backup());
        QVERIFY(QFile::remove(t.path));
        const QString text = t.press(compact ? dialog->cmdCompact : dialog->cmdRestore);
        QVERIFY2(text.contains(QStringLiteral("does not exist any more")), qPrintable(text));
        QVERIFY(t.main().libraries().isOpen(t.lib));
        QVERIFY(!t.items().isEmpty());
        QVERIFY(!QFileInfo::exists(t.path));
        QCOMPARE(fileBytes(t.backup()), backup);
        QCOMPARE(dialog->lblSize->text(), QStringLiteral("0 KB"));
    }

    // A compaction that fails is reported; the library and its earlier backup stay, and the
    // library is open again.
    void aFailingCompactionLosesNothing_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<qint64>("hit");
        QTest::newRow("the check of the new file") << int(db::FaultPoint::Statement) << qint64(5);
        QTest::newRow("its flush") << int(db::FaultPoint::Flush) << qint64(1);
        QTest::newRow("the swap") << int(db::FaultPoint::Rename) << qint64(1);
    }
    void aFailingCompactionLosesNothing()
    {
        QFETCH(int, point);
        QFETCH(qint64, hit);
        Window t;
        const QStringList content = t.items();
        const QByteArray earlier("an earlier backup");
        QVERIFY(writeFileBytes(t.backup(), earlier));
        const QByteArray before = fileBytes(t.path);
        frmLibPro *dialog = t.open();
        db::FaultInjector faults;
        faults.failAt(db::FaultPoint(point), hit,
                      point == int(db::FaultPoint::Statement) ? 10 : EIO);
        dialog->setFaultInjector(&faults);
        const QString text = t.press(dialog->cmdCompact);
        QCOMPARE(faults.injected(), qint64(1));
        QVERIFY2(text.startsWith(QStringLiteral("The library could not be compacted:")),
                 qPrintable(text));
        QCOMPARE(t.w.prompts().records().last().icon, MsgIcon::Warning);
        QCOMPARE(fileBytes(t.backup()), earlier);
        QCOMPARE(fileBytes(t.path), before);
        QVERIFY(t.main().libraries().isOpen(t.lib));
        QCOMPARE(t.items(), content);
        QVERIFY(!QFileInfo::exists(t.w.desktop().tempFolder() + QStringLiteral("temp.mdb")));
    }

    // The library cannot be opened again (its file taken away just as the connection closes): it
    // is reported and closed, its branch goes, and the file is intact where it was taken.
    void aLibraryThatCannotBeReopenedIsClosed()
    {
        Window t;
        frmLibPro *dialog = t.open();
        const QString moved = t.path + QStringLiteral(".moved");
        connect(dialog, &frmLibPro::releaseLibrary, this, [&] { QFile::rename(t.path, moved); });
        const QString text = t.press(dialog->cmdCompact);
        QVERIFY2(text.contains(QStringLiteral("could not be opened again and has been closed")),
                 qPrintable(text));
        QVERIFY(!t.main().libraries().isOpen(t.lib));
        QCOMPARE(t.main().LIB_CNT(), qint16(2));
        QVERIFY(t.main().tvTreeView->find(MainWindowFixture::nodeKey(t.lib, "0")).isNull());
        // Whatever the list shows now, nothing of the closed library.
        const QString closedKeys = MainWindowFixture::nodeKey(t.lib, {});
        for (const QString &key : t.listKeys())
            QVERIFY2(!key.startsWith(closedKeys), qPrintable(key));
        QCOMPARE(t.main().libraries().openPaths().size(), 1);
        QVERIFY(t.main().libraries().isOpen(0));
        db::checkLibraryFile(moved);
        // The dialog's buttons now meet a closed library.
        QVERIFY(t.press(dialog->cmdCompact).contains(QStringLiteral("not open")));
    }

    void propertiesSheetAndTemporaryDirectory_data()
    {
        QTest::addColumn<bool>("desktopAnswers");
        QTest::newRow("the desktop answers") << true;
        QTest::newRow("no file manager") << false;
    }
    void propertiesSheetAndTemporaryDirectory()
    {
        QFETCH(bool, desktopAnswers);
        Window t;
        frmLibPro *dialog = t.open();
        t.w.desktop().setPropertiesResult(desktopAnswers);
        t.w.desktop().setOpenResult(desktopAnswers);
        t.w.prompts().clearRecords();
        if (!desktopAnswers)
            t.w.prompts().queueMessage(MsgResult::OK);
        dialog->cmdProperty->click();
        QCOMPARE(t.w.desktop().propertiesPaths(), QStringList{t.path});
        QCOMPARE(t.w.prompts().messageTexts(),
                 desktopAnswers ? QStringList() : QStringList{QStringLiteral("Error")});
        QVERIFY(!QGuiApplication::overrideCursor());

        if (!desktopAnswers)
            t.w.prompts().queueMessage(MsgResult::OK);
        t.w.prompts().clearRecords();
        dialog->cmdOpenTemp->click();
        QCOMPARE(t.w.desktop().openedPaths().last(), t.path + QStringLiteral("_tmp/"));
        QCOMPARE(t.w.prompts().messageTexts().size(), desktopAnswers ? 0 : 1);
        QVERIFY(t.w.prompts().allAnswered());
    }
};

ZELVIK_TEST(TestLibraryProperties)
#include "tst_libpro.moc"
