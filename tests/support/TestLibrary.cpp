/*
 * Gives each test its own copy of the template library and a connection to it. The constructor
 * copies, then opens through reopen(); if a step fails, it reports the failure and stops, leaving
 * the connection unopened. Queries are passed on to the helpers in LibraryQueries.h.
 */
#include "TestLibrary.h"
#include "LibraryQueries.h"

#include "store/engine/DbError.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace zelvik::test {

QString TestLibrary::templatePath()
{
    return QStringLiteral(ZELVIK_TEMPLATE_PATH);
}

bool TestLibrary::copyTemplate(const QString &path)
{
    // QFile::copy() does not overwrite, so an existing file has to go first.
    QFile::remove(path);
    if (!QFile::copy(templatePath(), path))
        return false;
    // The build may leave the template read-only; a library must be writable.
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

TestLibrary::TestLibrary(const QString &fileName) : m_connection(new db::Connection)
{
    if (!m_dir.isValid()) {
        QTest::qFail("TestLibrary: no temporary folder", __FILE__, __LINE__);
        return;
    }
    m_path = m_dir.filePath(fileName);
    if (!copyTemplate(m_path)) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("TestLibrary: cannot copy the template %1").arg(templatePath())),
            __FILE__, __LINE__);
        return;
    }
    QDir().mkpath(tmpDir());
    reopen();
}

TestLibrary::~TestLibrary()
{
    m_connection->close();
}

bool TestLibrary::isValid() const
{
    return m_connection->isOpen();
}

void TestLibrary::closeConnection()
{
    m_connection->close();
}

void TestLibrary::reopen()
{
    // A DbError becomes a test failure here, so it does not escape the constructor. Logging is
    // switched on again after each opening.
    try {
        m_connection->openPath(m_path);
        m_connection->setSqlLog(true);
    } catch (const db::DbError &e) {
        QTest::qFail(qPrintable(QStringLiteral("TestLibrary: %1").arg(e.message())), __FILE__,
                     __LINE__);
    }
}

QStringList TestLibrary::executedSql() const
{
    return m_connection->executedSql();
}

void TestLibrary::clearSqlLog()
{
    m_connection->clearSqlLog();
}

QVariant TestLibrary::scalar(const QString &jetSql)
{
    // The qualifier is needed: a plain scalar would find this member, not the free function.
    return test::scalar(*m_connection, jetSql);
}

QStringList TestLibrary::rows(const QString &jetSql)
{
    return test::rows(*m_connection, jetSql);
}

} // namespace zelvik::test
