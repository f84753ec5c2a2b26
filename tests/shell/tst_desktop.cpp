/*
 * Tests the desktop services: file type icons, the request for a file's properties, the platform
 * folders and the path of the library template. The user's desktop stays out of it: icons come
 * from a function passed in or from a temporary theme, the D-Bus message is built but not sent,
 * and the bus address leads nowhere. The last test covers FakeDesktop, which makes itself the
 * current APIStuff instance on construction and gives the place back when destroyed, so fakes have
 * to be nested.
 */
#include "FakeDesktop.h"
#include "TestMain.h"
#include "shell/services/QtDesktop.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace zelvik;
using zelvik::test::FakeDesktop;

namespace {

// An icon theme of our own in a temporary folder, made the current theme while this lives.
class TestIconTheme
{
public:
    // The icon settings are static and shared by the whole process. The initialiser list saves
    // them before the body changes any, so that the destructor can put them back.
    explicit TestIconTheme(const QStringList &icons)
        : m_theme(QIcon::themeName()), m_paths(QIcon::themeSearchPaths()),
          m_fallbackPaths(QIcon::fallbackSearchPaths()), m_fallbackTheme(QIcon::fallbackThemeName())
    {
        // The part after the theme name must match the Directories entry in index.theme, or the
        // icons would not be found.
        const QString folder = m_dir.filePath(QStringLiteral("zelviktest/16x16/mimetypes"));
        QDir().mkpath(folder);
        QFile index(m_dir.filePath(QStringLiteral("zelviktest/index.theme")));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=zelviktest\nDirectories=16x16/mimetypes\n\n"
                        "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
        // One picture serves for all names, at the 16 pixels the index declares. The tests tell
        // the icons apart by name, not by look.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        for (const QString &name : icons)
            image.save(folder + u'/' + name + QStringLiteral(".png"));
        // Only this theme: no system theme may answer in its place.
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setFallbackSearchPaths({});
        // The fallback theme has to be replaced as well, or a missing icon could still be found in
        // the platform's fallback theme.
        QIcon::setFallbackThemeName(QStringLiteral("zelviktest"));
        QIcon::setThemeName(QStringLiteral("zelviktest"));
    }
    // Runs before the members are destroyed, so the settings no longer point at the temporary
    // folder when it is removed.
    ~TestIconTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setFallbackThemeName(m_fallbackTheme);
        QIcon::setThemeName(m_theme);
    }

private:
    QTemporaryDir m_dir;
    QString m_theme;
    QStringList m_paths;
    QStringList m_fallbackPaths;
    QString m_fallbackTheme;
};

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iconIsFetchedOncePerExtension()
    {
        // Declared before desktop, whose lookup function refers to it and so must not outlive it.
        QHash<QString, int> lookups;
        QtDesktop desktop([&](const QString &ext) {
            // Counted in lower case so that a second lookup for "PDF" would raise the count of
            // "pdf" to 2 and fail the test.
            ++lookups[ext.toLower()];
            // Each call makes a new pixmap and so an icon with its own cacheKey. Equal keys below
            // therefore mean the same stored icon, not merely one that looks alike.
            QPixmap pixmap(4, 4);
            pixmap.fill(Qt::blue);
            return QIcon(pixmap);
        });
        const QIcon first = desktop.fileTypeIcon(QStringLiteral("pdf"));
        QCOMPARE(desktop.fileTypeIcon(QStringLiteral("pdf")).cacheKey(), first.cacheKey());
        QCOMPARE(desktop.fileTypeIcon(QStringLiteral("PDF")).cacheKey(), first.cacheKey());
        QVERIFY(desktop.fileTypeIcon(QStringLiteral("txt")).cacheKey() != first.cacheKey());
        desktop.fileTypeIcon(QStringLiteral("txt"));
        QCOMPARE(lookups.value(QStringLiteral("pdf")), 1);
        QCOMPARE(lookups.value(QStringLiteral("txt")), 1);
        // Five requests, two lookups: letter case does not make a new extension.
        QCOMPARE(lookups.size(), 2);
    }

    void iconComesFromTheThemeWithFallbacks_data()
    {
        QTest::addColumn<QStringList>("themeIcons");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected"); // theme icon name; empty: the style's file icon
        // Holds no icon of its own for odt, so that row has to fall back to the generic icon of
        // the type. Unknown and empty extensions end at the text icon.
        const QStringList full{"application-pdf", "x-office-document", "text-x-generic"};
        QTest::newRow("the type's own icon") << full << "pdf"
                                             << "application-pdf";
        QTest::newRow("letter case of the extension") << full << "PDF"
                                                      << "application-pdf";
        QTest::newRow("the type's generic icon") << full << "odt"
                                                 << "x-office-document";
        QTest::newRow("unknown extension") << full << "zzqqx"
                                           << "text-x-generic";
        QTest::newRow("no extension") << full << ""
                                      << "text-x-generic";
        // With no icons in the theme the result is still a usable icon, but one without a theme
        // name.
        QTest::newRow("nothing in the theme") << QStringList() << "pdf"
                                              << "";
    }
    void iconComesFromTheThemeWithFallbacks()
    {
        QFETCH(QStringList, themeIcons);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        // Has to live to the end of the test, as the picture file may be read only when the pixmap
        // is requested.
        TestIconTheme theme(themeIcons);
        const QIcon icon = QtDesktop::themeFileIcon(extension);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.name(), expected);
        // The theme has only 16 pixel pictures and QIcon may return a smaller pixmap than
        // requested, so this checks that there is a picture, not its size.
        QVERIFY(!icon.pixmap(APIStuff::LargeIconSize).isNull());
    }

    void propertiesRequestNamesTheFileByItsUri()
    {
        // The path has a space, a "#" and a non-ASCII letter, which must be escaped in a URI: %20,
        // %23 and the two UTF-8 bytes %C3%A4. An unescaped "#" would start a fragment and cut off
        // the file name.
        const QDBusMessage call =
            QtDesktop::propertiesRequest(QStringLiteral("/tmp/lib #1/pä pers.mdb"));
        QCOMPARE(call.service(), QStringLiteral("org.freedesktop.FileManager1"));
        QCOMPARE(call.path(), QStringLiteral("/org/freedesktop/FileManager1"));
        QCOMPARE(call.interface(), QStringLiteral("org.freedesktop.FileManager1"));
        QCOMPARE(call.member(), QStringLiteral("ShowItemProperties"));
        // Marshalled as "ass": a list of URIs and the start-up id.
        const QList<QVariant> args = call.arguments();
        QCOMPARE(args.size(), 2);
        // QtDBus derives the signature from the argument types, so the types are checked besides
        // the values: QStringList becomes "as" and QString "s".
        QCOMPARE(args.at(0).metaType(), QMetaType::fromType<QStringList>());
        QCOMPARE(args.at(1).metaType(), QMetaType::fromType<QString>());
        QCOMPARE(args.at(0).toStringList(),
                 QStringList{QStringLiteral("file:///tmp/lib%20%231/p%C3%A4%20pers.mdb")});
        QCOMPARE(args.at(1).toString(), QString());
    }

    void propertiesWithoutABusFail()
    {
        // Connections are kept by name within the process; a name of its own keeps this one apart
        // from the session bus.
        const QString name = QStringLiteral("zelvik-test-no-bus");
        QtDesktop desktop;
        // No socket exists at this address, so the connection is never established and
        // showProperties has to report failure by its result.
        desktop.setBus(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/zelvik-test-bus"), name));
        QVERIFY(!desktop.showProperties(QStringLiteral("/tmp/x.mdb")));
        // Removes the failed connection from the names QtDBus keeps for the process.
        QDBusConnection::disconnectFromBus(name);
    }

    void platformFolders()
    {
        QtDesktop desktop;
        // The temporary folder ends in exactly one slash, so a file name can be appended directly;
        // the program folder comes without one.
        QCOMPARE(desktop.tempFolder(), QDir::tempPath() + u'/');
        QVERIFY(!desktop.tempFolder().endsWith(QStringLiteral("//")));
        QCOMPARE(desktop.programFolder(), QCoreApplication::applicationDirPath());
    }

    void dataFilesBesideTheProgramOrInstalled_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("expected"); // relative to the temporary folder
        QTest::newRow("beside wins") << true << true << "bin/zelvik.mdb";
        QTest::newRow("installed share folder") << false << true << "share/zelvik/zelvik.mdb";
        // With neither file present the path beside the program is returned, so a returned path
        // does not prove that the file exists.
        QTest::newRow("missing: where it belongs") << false << false << "bin/zelvik.mdb";
    }
    void dataFilesBesideTheProgramOrInstalled()
    {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // Both folders exist in each row, so only the presence of the file can decide.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("share/zelvik")));
        for (const auto &[make, path] : {std::pair{beside, "bin/zelvik.mdb"},
                                         std::pair{installed, "share/zelvik/zelvik.mdb"}}) {
            QFile file(dir.filePath(QString::fromLatin1(path)));
            // Opening for writing creates an empty file, which is enough here. When make is false
            // the open is skipped and no file appears.
            QVERIFY(!make || file.open(QIODevice::WriteOnly));
        }
        FakeDesktop desktop;
        // The installed folder is found relative to this one: from bin it is the neighbouring
        // share/zelvik.
        desktop.setProgramFolder(dir.filePath(QStringLiteral("bin")));
        QCOMPARE(desktop.templatePath(), dir.filePath(expected));
    }

    void fakeRecordsCallsAndInstallsItself()
    {
        FakeDesktop desktop;
        QCOMPARE(&APIStuff::instance(), &desktop);
        // The default program folder holds the built template, as the real one does.
        QVERIFY(QFile::exists(APIStuff::instance().templatePath()));
        QVERIFY(APIStuff::instance().tempFolder().endsWith(u'/'));
        QVERIFY(QDir(APIStuff::instance().tempFolder()).exists());

        // Makes showProperties return false; the path is recorded all the same, as checked below.
        desktop.setPropertiesResult(false);
        QVERIFY(APIStuff::instance().openPath(QStringLiteral("/lib/a.mdb_tmp/")));
        QVERIFY(!APIStuff::instance().showProperties(QStringLiteral("/lib/a.mdb")));
        APIStuff::instance().fileTypeIcon(QStringLiteral("pdf"));
        APIStuff::instance().fileTypeIcon(QStringLiteral("PDF"));
        QCOMPARE(desktop.openedPaths(), QStringList{QStringLiteral("/lib/a.mdb_tmp/")});
        QCOMPARE(desktop.propertiesPaths(), QStringList{QStringLiteral("/lib/a.mdb")});
        // The fake counts each request and ignores letter case, so "pdf" and "PDF" make 2, whereas
        // QtDesktop looked the icon up once.
        QCOMPARE(desktop.iconFetches(QStringLiteral("pdf")), 2);
        {
            // A second fake takes over as the current instance, and the end of its scope brings
            // back the outer one rather than leaving none.
            FakeDesktop inner;
            QCOMPARE(&APIStuff::instance(), &inner);
        }
        QCOMPARE(&APIStuff::instance(), &desktop);
    }
};

ZELVIK_TEST(TestDesktop)
#include "tst_desktop.moc"
