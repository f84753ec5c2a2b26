/*
 * Checks the keyed image list of the controls and the functions that turn Qt keys, modifiers and
 * mouse buttons into numeric codes. The first class covers lookup, insertion and the two standard
 * lists; the second compares the codes with fixed numbers. Each test builds its own lists or
 * events, so the order of the tests does not matter.
 */
#include "TestMain.h"
#include "shell/controls/ControlError.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/ImageList.h"
#include "shell/controls/StandardImages.h"

#include <QKeyEvent>
#include <QPixmap>

using namespace zelvik;

class TestImageList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingKeyFailsWithElementNotFoundUntilAdded()
    {
        ImageList images;
        QPixmap picture(16, 16);
        // A new QPixmap has undefined contents until it is filled.
        picture.fill(Qt::red);
        // The error is caught by hand because its number and description are compared, which
        // QVERIFY_THROWS_EXCEPTION does not allow.
        try {
            images.ListImages(QStringLiteral("*.pdf"));
            QFAIL("lookup of a missing key succeeded");
        } catch (const ControlError &e) {
            QCOMPARE(e.number(), 35601);
            QCOMPARE(e.description(), QStringLiteral("Element not found"));
        }
        images.Add(QStringLiteral("*.pdf"), picture);
        QVERIFY(!images.ListImages(QStringLiteral("*.pdf")).isNull());
        QVERIFY(images.contains(QStringLiteral("*.pdf")));
        QVERIFY(!images.contains(QStringLiteral("*.PDF"))); // keys compare exactly
    }

    void addRejectsDuplicateAndEmptyKeys()
    {
        ImageList images;
        // An icon without a picture is accepted; only the key decides whether an entry is refused.
        images.Add(QStringLiteral("lib"), QIcon());
        try {
            images.Add(QStringLiteral("lib"), QIcon());
            QFAIL("duplicate key accepted");
        } catch (const ControlError &e) {
            QCOMPARE(e.number(), int(ControlError::KeyNotUnique));
        }
        QVERIFY_THROWS_EXCEPTION(ControlError, images.Add(QString(), QIcon()));
        // Neither refused call left an entry behind.
        QCOMPARE(images.Count(), 1);
    }

    void standardListsHoldTheFixedKeysWithPictures()
    {
        const ImageList small = makeStandardSmallImages();
        const ImageList large = makeStandardLargeImages();
        // The comparison covers the order of the keys too, and it differs between the lists:
        // "recycle" is first here and third in the large list. "drag" exists only among the small
        // images.
        QCOMPARE(small.keys(), QString("recycle note vclosed recycle_c search vopen lib drag lt")
                                   .split(QLatin1Char(' ')));
        QCOMPARE(
            large.keys(),
            QString("lib note recycle recycle_c search vopen vclosed lt").split(QLatin1Char(' ')));
        QCOMPARE(small.imageSize(), QSize(16, 16));
        QCOMPARE(large.imageSize(), QSize(32, 32));
        // A key could be present with an empty icon, so each picture is rendered as well; the
        // message names the key that fails.
        for (const QString &key : small.keys())
            QVERIFY2(!small.ListImages(key).pixmap(16, 16).isNull(), qPrintable(key));
        for (const QString &key : large.keys())
            QVERIFY2(!large.ListImages(key).pixmap(32, 32).isNull(), qPrintable(key));
    }
};

class TestControlInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyCodes_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("code");
        // Both Enter keys give 13, so a handler cannot tell them apart by code. Letters and digits
        // give the ASCII code of the character, A as 65 and 7 as 55, and a key without a mapping
        // gives 0.
        QTest::newRow("Enter") << int(Qt::Key_Return) << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 13;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 46;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 27;
        QTest::newRow("letter") << int(Qt::Key_A) << 65;
        QTest::newRow("digit") << int(Qt::Key_7) << 55;
        QTest::newRow("F2") << int(Qt::Key_F2) << 113;
        QTest::newRow("down") << int(Qt::Key_Down) << 40;
        QTest::newRow("unmapped") << int(Qt::Key_VolumeUp) << 0;
    }
    void keyCodes()
    {
        QFETCH(int, qtKey);
        QFETCH(int, code);
        // The event carries no text, so the code has to come from the key value alone.
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCOMPARE(keyCodeOf(event), code);
    }

    void shiftStateAndButtons()
    {
        // Each modifier is one bit, so combinations add up: Shift 1 + Ctrl 2 + Alt 4 = 7.
        QCOMPARE(shiftStateOf(Qt::NoModifier), 0);
        QCOMPARE(shiftStateOf(Qt::ShiftModifier), 1);
        QCOMPARE(shiftStateOf(Qt::ControlModifier), 2);
        QCOMPARE(shiftStateOf(Qt::AltModifier), 4);
        QCOMPARE(shiftStateOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
        QCOMPARE(mouseButtonCodeOf(Qt::LeftButton), 1);
        QCOMPARE(mouseButtonCodeOf(Qt::RightButton), 2);
        QCOMPARE(mouseButtonCodeOf(Qt::MiddleButton), 4);
    }
};

ZELVIK_TEST(TestImageList)
ZELVIK_TEST(TestControlInput)
#include "tst_controlbasics.moc"
