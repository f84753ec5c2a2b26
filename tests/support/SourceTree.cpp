/*
 * Builds the files, folders and links that an import test reads, inside one temporary folder. Each
 * maker turns a relative path into a full one, creates missing parents and returns the full path;
 * a failure is reported to the running test, but the path is returned all the same.
 */
#include "SourceTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace zelvik::test {

SourceTree::SourceTree()
{
    if (!m_dir.isValid())
        QTest::qFail("cannot make a temporary folder", __FILE__, __LINE__);
}

QString SourceTree::path(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString SourceTree::file(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    // WriteOnly truncates, so a second call for the same path replaces the content. The file is
    // closed on return, before the caller uses the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + full), __FILE__, __LINE__);
    return full;
}

QString SourceTree::folder(const QString &relative)
{
    const QString full = path(relative);
    if (!QDir().mkpath(full))
        QTest::qFail(qPrintable(QStringLiteral("cannot make ") + full), __FILE__, __LINE__);
    return full;
}

QString SourceTree::link(const QString &relative, const QString &target)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    // The target is not checked, so a dangling link can be made. An existing entry at the link's
    // path makes symlink() fail.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData()) != 0)
        QTest::qFail(qPrintable(QStringLiteral("cannot link ") + full), __FILE__, __LINE__);
    return full;
}

QByteArray SourceTree::rawFile(const QString &relative, const QByteArray &name,
                               const QByteArray &content)
{
    // The name is appended as bytes, without passing through QString, so it can hold bytes that
    // are not valid UTF-8.
    const QByteArray full = QFile::encodeName(folder(relative)) + '/' + name;
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) ==
                                   ssize_t(content.size());
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        QTest::qFail("cannot write a file with a raw name", __FILE__, __LINE__);
    return full;
}

} // namespace zelvik::test
