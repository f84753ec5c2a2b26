/*
 * Checks that Val reads the number at the start of a text and gives 0 when there is none, and that
 * ValInt cuts off the fraction and keeps the result within qint64.
 */
#include "TestMain.h"
#include "shell/services/Val.h"

using zelvik::Val;

class TestVal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("non-numeric") << "abc" << 0.0;
        QTest::newRow("plain") << "5000" << 5000.0;
        // Reading stops at the first character that cannot continue the number, so the digits
        // after the letters are not joined on: 12, not 12345.
        QTest::newRow("node key index") << "12ID 345" << 12.0;
        QTest::newRow("blanks first") << "  42;" << 42.0;
        QTest::newRow("decimal") << "9.75" << 9.75;
        QTest::newRow("negative") << "-3x" << -3.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // An e counts as an exponent when digits follow it: 1e3 is 1000, 7e stays 7.
        QTest::newRow("e without digits") << "7e" << 7.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("non-ascii digits do not count") << QString::fromUtf8("\u0663") << 0.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(Val(text), expected);
    }
    void wholeNumberTruncatesAndClamps()
    {
        QCOMPARE(zelvik::ValInt(u"3.9"), qint64(3));
        QCOMPARE(zelvik::ValInt(u"-3.9"), qint64(-3));
        QCOMPARE(zelvik::ValInt(u"1e300"), std::numeric_limits<qint64>::max());
    }
};

ZELVIK_TEST(TestVal)
#include "tst_val.moc"
