// The files that put the program on the desktop: the menu entry starts this program with the
// icon that is installed and claims the file type a library really has; the AppStream metadata
// names the same entry, program, type and version; every PNG size is rendered at its size.
#include "TestLibrary.h"
#include "TestMain.h"

#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The keys of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inGroup && eq > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

// Element name -> texts of those elements in the metainfo file (attributes as "name@attr").
QMultiHash<QString, QString> metainfo(const QString &path)
{
    QMultiHash<QString, QString> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            found.insert(name + u'@' + attribute.name().toString(), attribute.value().toString());
        if (name == QLatin1String("id") || name == QLatin1String("launchable") ||
            name == QLatin1String("binary") || name == QLatin1String("mediatype") ||
            name == QLatin1String("icon"))
            found.insert(name, xml.readElementText());
    }
    return xml.hasError() ? QMultiHash<QString, QString>{} : found;
}

QStringList listOf(const QString &value)
{
    return value.split(u';', Qt::SkipEmptyParts);
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryStartsTheProgramWithItsIcon()
    {
        const QHash<QString, QString> entry = desktopEntry(QStringLiteral(ZELVIK_DESKTOP_ENTRY));
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        const QStringList exec = entry.value(QStringLiteral("Exec")).split(u' ');
        QCOMPARE(exec.value(0), QStringLiteral(ZELVIK_PROGRAM_NAME));
        QCOMPARE(entry.value(QStringLiteral("TryExec")), QStringLiteral(ZELVIK_PROGRAM_NAME));
        // Files handed over by the desktop arrive as paths, several at once.
        QCOMPARE(exec.value(1), QStringLiteral("%F"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("zelvik"));
        QVERIFY(QFile::exists(QStringLiteral(ZELVIK_ICON_DIR "/48x48/zelvik.png")));
        QVERIFY(!entry.value(QStringLiteral("Name")).isEmpty());
        QVERIFY(
            listOf(entry.value(QStringLiteral("Categories"))).contains(QStringLiteral("Office")));
    }

    // The desktop offers the program for a library only if the type it claims is the library's.
    void entryClaimsTheTypeOfALibrary()
    {
        QTemporaryDir dir;
        const QString library = dir.path() + QStringLiteral("/papers.mdb");
        QVERIFY(zelvik::test::TestLibrary::copyTemplate(library));
        const QMimeType type = QMimeDatabase().mimeTypeForFile(library);
        const QStringList claimed = listOf(
            desktopEntry(QStringLiteral(ZELVIK_DESKTOP_ENTRY)).value(QStringLiteral("MimeType")));
        QVERIFY(!claimed.isEmpty());
        bool matches = false;
        for (const QString &name : claimed)
            matches = matches || type.inherits(name);
        QVERIFY2(matches, qPrintable(type.name() + QStringLiteral(" is not claimed")));
    }

    void metadataNamesTheSameProgram()
    {
        const QMultiHash<QString, QString> info = metainfo(QStringLiteral(ZELVIK_METAINFO_FILE));
        QVERIFY(!info.isEmpty());
        const QString entryFile = QFileInfo(QStringLiteral(ZELVIK_DESKTOP_ENTRY)).fileName();
        QCOMPARE(info.value(QStringLiteral("launchable")), entryFile);
        QCOMPARE(info.value(QStringLiteral("id")) + QStringLiteral(".desktop"), entryFile);
        QCOMPARE(info.value(QStringLiteral("binary")), QStringLiteral(ZELVIK_PROGRAM_NAME));
        QCOMPARE(info.value(QStringLiteral("icon")), QStringLiteral("zelvik"));
        QCOMPARE(QStringList(info.values(QStringLiteral("mediatype"))),
                 listOf(desktopEntry(QStringLiteral(ZELVIK_DESKTOP_ENTRY))
                            .value(QStringLiteral("MimeType"))));
        QCOMPARE(info.value(QStringLiteral("release@version")),
                 QStringLiteral(ZELVIK_PROJECT_VERSION));
    }

    void iconsAreRenderedAtTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        for (const QString &size : QStringLiteral(ZELVIK_ICON_SIZES).split(u','))
            QTest::newRow(qPrintable(size)) << size.toInt();
    }
    void iconsAreRenderedAtTheirSizes()
    {
        QFETCH(int, size);
        const QString path = QStringLiteral(ZELVIK_ICON_DIR "/%1x%1/zelvik.png").arg(size);
        const QImage icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QCOMPARE(icon.size(), QSize(size, size));
        // Rounded corners: transparent at the corner, opaque in the middle.
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
};

ZELVIK_TEST(TestDesktopFiles)
#include "tst_desktopfiles.moc"
