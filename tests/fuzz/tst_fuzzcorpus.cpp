// The fuzz target's seed corpus, replayed as a normal test: no input crashes, hangs or trips a
// sanitizer.

#include "FuzzJetSql.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>

class TestFuzzCorpus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replay_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(ZELVIK_FUZZ_CORPUS));
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        // A wrong folder gives an empty list and no error, so this lower bound keeps a lost corpus
        // from passing as a test with nothing to replay.
        QVERIFY2(names.size() >= 50, qPrintable(corpus.path()));
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
    void replay()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        // Nothing is compared here: a broken invariant aborts inside the call and ends the whole
        // program, so the rows after it do not run.
        zelvik::fuzz::runJetSqlInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                     size_t(input.size()));
    }
};

ZELVIK_TEST(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
