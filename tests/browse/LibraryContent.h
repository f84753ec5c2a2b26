#pragma once
// Content for a browse test's library, written through an engine connection of its own before
// the window opens the library (so the tree is built from it), or through the window's
// connection afterwards.
//
//   const QString path = w.makeLibrary("a.mdb");
//   LibraryContent c(path);
//   const QString papers = c.collection("0", "Papers");
//   const QString report = c.file(papers, "report", "pdf", 2047, 21);
//   c.close();
//   w.main().AddLibrary(path, {});

#include "store/engine/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

namespace zelvik::test {

class LibraryContent
{
public:
    // Opens its own connection on the library at `path`.
    explicit LibraryContent(const QString &path);
    // Works on `connection` (not owned).
    explicit LibraryContent(db::Connection &connection);
    ~LibraryContent();

    // New items linked under `parentId` (NewItem); return the new ID.
    QString collection(const QString &parentId, const QString &name);
    QString note(const QString &parentId, const QString &name, const QString &text = {});
    QString query(const QString &parentId, const QString &name, const QString &criteria);
    // A file item linked under `parentId`; a null `size` or `status` stays NULL.
    QString file(const QString &parentId, const QString &name, const QString &ext,
                 const QVariant &size = 1000, const QVariant &status = 0,
                 const QDateTime &importDate = QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    // One more live link of `childId` under `parentId` (linknum raised).
    void link(const QString &parentId, const QString &childId);
    // Moves the link (parentId, childId) to the recycle bin.
    void deleteLink(const QString &parentId, const QString &childId);

    QVariant scalar(const QString &jetSql);
    void execute(const QString &jetSql);
    void close();

private:
    std::unique_ptr<db::Connection> m_own;
    db::Connection *m_connection = nullptr;
};

} // namespace zelvik::test
