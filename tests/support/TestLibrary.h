#pragma once
// A fresh library for a test: a byte copy of the built template (ZELVIK_TEMPLATE_PATH) named
// "library.mdb" in its own QTemporaryDir, with its temporary directory "library.mdb_tmp", and an
// open Connection on it that logs the Jet SQL texts it runs.
//
//   zelvik::test::TestLibrary lib;
//   zelvik::myDB::NewItem(lib.connection(), "0", "Papers", "GRO", {});
//   QVERIFY(lib.executedSql().contains("UPDATE file SET linknum=linknum+1 WHERE ID=100"));
//   QCOMPARE(lib.scalar("select count(*) from file").toInt(), 4);
//
// Construction fails the running test (QFAIL-like, through QTest::qFail) when the template
// cannot be copied or opened; check isValid() where that matters. Everything is removed when the
// object is destroyed (the connection is closed first).

#include "store/engine/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace zelvik::test {

class TestLibrary
{
public:
    // `fileName` names the database file inside the temporary folder.
    explicit TestLibrary(const QString &fileName = QStringLiteral("library.mdb"));
    ~TestLibrary();
    TestLibrary(const TestLibrary &) = delete;
    TestLibrary &operator=(const TestLibrary &) = delete;

    bool isValid() const;
    // The database file, its temporary directory (path + "_tmp"), the folder holding both.
    QString path() const { return m_path; }
    QString tmpDir() const { return m_path + QStringLiteral("_tmp"); }
    QString folder() const { return m_dir.path(); }

    db::Connection &connection() { return *m_connection; }

    // The Jet SQL texts the connection ran since construction or clearSqlLog().
    QStringList executedSql() const;
    void clearSqlLog();

    // First column of the first row of a Jet SQL text run through the connection (an invalid
    // QVariant when there is no row). Throws DbError like Recordset. Not logged.
    QVariant scalar(const QString &jetSql);
    // Every row of the text as a list of its columns joined by "|" (NULL as "NULL", dates as
    // "yyyy-MM-dd HH:mm:ss"). Not logged.
    QStringList rows(const QString &jetSql);

    // Closes the connection (for tests of closed files) and reopens it.
    void closeConnection();
    void reopen();

    // The built template, and a byte copy of it at `path` (false when the copy failed).
    static QString templatePath();
    static bool copyTemplate(const QString &path);

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_connection;
};

} // namespace zelvik::test
