/*
 * Tests the settings store from two sides: through its own save and read calls, and through the
 * raw text of its file. While a TempSettings lives, a Settings made without a path works on the
 * temporary file, so a test can plant bytes there, save through one object and read back through
 * another. The last test instead passes Settings paths that cannot work. A function ending in
 * _data supplies the rows, and the function of the same name runs once for each of them with fresh
 * storage.
 */
#include "TempSettings.h"
#include "TestMain.h"
#include "shell/services/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using zelvik::Settings;
using zelvik::test::TempSettings;

namespace {

// How many keys of the file's text spell `key` in any letter case.
int spellings(const QByteArray &file, const QByteArray &key)
{
    int n = 0;
    for (const QByteArray &line : file.split('\n')) {
        // The "=" belongs to the prefix, so a longer key such as ViewMode2 is not counted for
        // ViewMode. Both sides are lowered, so "savelistitemkey=abc" and "SaveListItemKey=def"
        // count as 2.
        if (line.toLower().startsWith(key.toLower() + '='))
            ++n;
    }
    return n;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void redirectedStoreIsTheDefaultOneAndIsRestored()
    {
        // Taken before the redirection starts, as the value that must be back once it ends.
        const QString before = Settings().fileName();
        {
            // The inner block matters: temp goes out of scope at its closing brace, and the
            // comparison after it sees the restored name.
            TempSettings temp;
            QCOMPARE(Settings().fileName(), temp.fileName());
            QVERIFY(Settings().saveSetting(QStringLiteral("beauty"), QStringLiteral("x")));
            QVERIFY(QFile::exists(temp.fileName()));
        }
        QCOMPARE(Settings().fileName(), before);
        // Just the tail is compared, since the folders before it depend on the user's environment.
        QVERIFY(before.endsWith(QStringLiteral("/zelvik/zelvik.conf")));
    }

    void keysCompareWithoutRegardToCase()
    {
        TempSettings temp;
        QVERIFY(
            Settings().saveSetting(QStringLiteral("SaveListItemKey"), QStringLiteral("0ID 5 3")));
        // This spelling differs from the saved one in a single letter, the "l" of "list".
        QCOMPARE(Settings().getSetting(QStringLiteral("SavelistItemKey")),
                 QStringLiteral("0ID 5 3"));

        // Writing another spelling replaces the one stored value, under its stored spelling.
        Settings other;
        QVERIFY(other.saveSetting(QStringLiteral("SavelistItemKey"), QStringLiteral("1ID 7 0")));
        QCOMPARE(Settings().getSetting(QStringLiteral("SAVELISTITEMKEY")),
                 QStringLiteral("1ID 7 0"));
        const QByteArray file = temp.read();
        // A second line under the other spelling would make this 2. The next check shows that the
        // first spelling stayed and carries the new value.
        QCOMPARE(spellings(file, "SaveListItemKey"), 1);
        QVERIFY(file.contains("SaveListItemKey=1ID 7 0"));
    }

    void handTypedSpellingsOfOneKeyBecomeOne()
    {
        TempSettings temp;
        // Two keys that differ only in case are planted as raw text, because saving would merge
        // them. The file is written before the Settings object exists, so the object finds both.
        QVERIFY(temp.write("[Settings]\nsavelistitemkey=abc\nSaveListItemKey=def\n"));
        Settings settings;
        // Every spelling reads the same one of them.
        QCOMPARE(settings.getSetting(QStringLiteral("savelistitemkey")),
                 settings.getSetting(QStringLiteral("SaveListItemKey")));
        QVERIFY(settings.saveSetting(QStringLiteral("SavelistItemKey"), QStringLiteral("new")));
        // The save must replace both planted lines, whichever of "abc" and "def" was being read.
        QCOMPARE(spellings(temp.read(), "savelistitemkey"), 1);
        QCOMPARE(Settings().getSetting(QStringLiteral("savelistitemkey")), QStringLiteral("new"));
    }

    void neverWrittenKeyYieldsTheDefault()
    {
        TempSettings temp;
        Settings settings;
        QCOMPARE(settings.getSetting(QStringLiteral("strLvTitles"), QStringLiteral("name;status;")),
                 QStringLiteral("name;status;"));
        // QString comparison treats null and empty as equal, so this accepts either for a missing
        // key without a default.
        QCOMPARE(settings.getSetting(QStringLiteral("beauty")), QString());
        QCOMPARE(settings.getNumber(QStringLiteral("X1"), 5000), 5000.0);
        QVERIFY(!settings.contains(QStringLiteral("X1")));
        QVERIFY(!QFile::exists(temp.fileName())); // reading writes nothing
    }

    void numbersReadAsTheirLeadingNumber_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("whole") << QByteArray("3") << 3.0;
        QTest::newRow("decimal") << QByteArray("4987.5") << 4987.5;
        QTest::newRow("trailing text") << QByteArray("12px") << 12.0;
        QTest::newRow("non-numeric") << QByteArray("abc") << 0.0;
        // The key is there but has no text, which counts as stored: the result is 0 and not the
        // default 7.
        QTest::newRow("empty is 0, not the default") << QByteArray("") << 0.0;
    }
    void numbersReadAsTheirLeadingNumber()
    {
        QFETCH(QByteArray, stored);
        QFETCH(double, expected);
        TempSettings temp;
        QVERIFY(temp.write("[Settings]\nViewMode=" + stored + "\n"));
        // The default 7 is none of the expected numbers, so falling back to it by mistake would
        // show. The key is also read in another case than it was planted.
        QCOMPARE(Settings().getNumber(QStringLiteral("viewmode"), 7), expected);
    }

    void numbersAreWrittenAsPlainDecimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5000.0 << "5000";
        QTest::newRow("decimal") << 4987.5 << "4987.5";
        // Six significant digits, the usual default when formatting a double, would turn this into
        // 1.23457e+06.
        QTest::newRow("seven digits") << 1234567.0 << "1234567";
        QTest::newRow("negative") << -0.25 << "-0.25";
    }
    void numbersAreWrittenAsPlainDecimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        TempSettings temp;
        QVERIFY(Settings().saveNumber(QStringLiteral("X2"), value));
        QCOMPARE(Settings().getSetting(QStringLiteral("X2")), text);
        QCOMPARE(Settings().getNumber(QStringLiteral("X2"), 0), value);
    }

    void valuesRoundTripAsText_data()
    {
        QTest::addColumn<QString>("value");
        // The rows hold characters with a meaning of their own in an ini file: separators, quotes,
        // comment signs, section brackets, escapes and the "@" that starts a typed value. Each
        // text must come back unchanged.
        QTest::newRow("list with ;") << "name;status;ext;FileSize;";
        QTest::newRow("commas") << "a, b,c";
        QTest::newRow("blanks around") << "  padded  ";
        QTest::newRow("quotes and =") << "say \"x=1\" 'y'";
        QTest::newRow("ini comment and section") << "#not a comment [Settings]";
        // The doubled backslashes put a real backslash and a "0" into the text, not zero bytes.
        QTest::newRow("variant look-alike") << "@Variant(\\0\\0)";
        QTest::newRow("newline") << "two\nlines";
        QTest::newRow("non-ASCII and backslash") << QString::fromUtf8("C:\\Bücher\\ŽluŤ.mdb");
        QTest::newRow("empty") << "";
    }
    void valuesRoundTripAsText()
    {
        QFETCH(QString, value);
        TempSettings temp;
        QVERIFY(Settings().saveSetting(QStringLiteral("beauty"), value));
        // With "default" as the fallback, a value lost on the way cannot pass for the stored empty
        // text of the last row.
        QCOMPARE(Settings().getSetting(QStringLiteral("beauty"), QStringLiteral("default")), value);
    }

    void malformedFileGivesDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected"); // what "beauty" reads, with the default "dflt"
        // The length is given because the array holds a zero byte; without it the text would end
        // after the first four bytes.
        QTest::newRow("binary garbage")
            << QByteArray("\x01\x02\xff\xfe\x00[[[\n=\n===\n", 15) << "dflt";
        QTest::newRow("section without its bracket, still read")
            << QByteArray("[Settings\nbeauty=x\n") << "x";
        QTest::newRow("damaged variant")
            << QByteArray("[Settings]\nbeauty=@Variant(garbage)\n") << "dflt";
        // The quote is never closed, so the value runs to the end of the file and swallows the X1
        // line.
        QTest::newRow("unterminated quote")
            << QByteArray("[Settings]\nbeauty=\"open\nX1=2\n") << "open\nX1=2\n";
        // QSettings splits unquoted commas into a list, so the pieces have to come back joined as
        // one text.
        QTest::newRow("unquoted commas, typed by hand")
            << QByteArray("[Settings]\nbeauty=a, b\n") << "a, b";
        QTest::newRow("bad line before a good one")
            << QByteArray("[Settings]\n\x7f\x7f\nbeauty=ok\n") << "ok";
    }
    void malformedFileGivesDefaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        TempSettings temp;
        QVERIFY(temp.write(file));
        Settings settings;
        QCOMPARE(settings.getSetting(QStringLiteral("beauty"), QStringLiteral("dflt")), expected);
        // X2 occurs in none of the planted files, so its default must appear whatever the damage.
        QCOMPARE(settings.getNumber(QStringLiteral("X2"), 5000), 5000.0);
        // Saving still works and is read back.
        QVERIFY(settings.saveSetting(QStringLiteral("ViewMode"), QStringLiteral("3")));
        QCOMPARE(Settings().getSetting(QStringLiteral("viewMODE")), QStringLiteral("3"));
    }

    void unreadableOrUnwritableFileGivesDefaultsAndFalse()
    {
        // These obstacles are a folder and a file in the wrong place rather than permission bits,
        // which would not stop a test run as root.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A folder where the file should be: nothing can be read or written.
        const QString folder = dir.filePath(QStringLiteral("zelvik.conf"));
        QVERIFY(QDir().mkpath(folder));
        Settings unreadable(folder);
        QCOMPARE(unreadable.getSetting(QStringLiteral("beauty"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        // A save that cannot reach the disk has to report false, even though the read before it
        // quietly gave the default.
        QVERIFY(!unreadable.saveSetting(QStringLiteral("beauty"), QStringLiteral("x")));

        // The file's folder cannot be made: a regular file is in the way.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Settings unwritable(dir.filePath(QStringLiteral("blocker/zelvik.conf")));
        QCOMPARE(unwritable.getNumber(QStringLiteral("X1"), 5000), 5000.0);
        QVERIFY(!unwritable.saveSetting(QStringLiteral("X1"), QStringLiteral("1")));
        // The failed save must not have replaced the blocking file with a folder.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("blocker"))).isFile());
    }
};

ZELVIK_TEST(TestSettings)
#include "tst_settings.moc"
