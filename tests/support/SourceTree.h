#pragma once
// A folder of source files for import tests, removed with the object. Paths are given relative
// to its root ("Docs/a.pdf"); parent folders are made as needed.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zelvik::test {

class SourceTree
{
public:
    SourceTree();
    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    // root + "/" + relative
    QString path(const QString &relative) const;
    // Writes `content` to the file, returns its path (fails the test when it cannot).
    QString file(const QString &relative, const QByteArray &content = QByteArrayLiteral("x"));
    // Makes the folder, returns its path.
    QString folder(const QString &relative);
    // A symbolic link at `relative` pointing at `target` (as given); returns its path.
    QString link(const QString &relative, const QString &target);
    // A file whose name is the raw bytes `name` inside folder `relative`; returns the native path.
    QByteArray rawFile(const QString &relative, const QByteArray &name, const QByteArray &content);

private:
    QTemporaryDir m_dir;
};

} // namespace zelvik::test
