#pragma once
// Whole files as bytes, for tests that write a file and compare what is stored.
//
//   QVERIFY(test::writeFileBytes(source, "old"));
//   QCOMPARE(test::fileBytes(lib.tmpDir() + "/100.pdf"), QByteArray("%PDF"));

#include <QByteArray>
#include <QString>

namespace zelvik::test {

// The file's bytes, or "<unreadable>" when it cannot be read (missing, a folder, no permission),
// so that a comparison with the expected bytes fails visibly.
QByteArray fileBytes(const QString &path);
// Writes `bytes` as the whole file (created or truncated); false when that failed.
bool writeFileBytes(const QString &path, const QByteArray &bytes);

} // namespace zelvik::test
