#pragma once
// Reads of a library for tests, through any open connection (a TestLibrary's, a window's, one of
// the test's own). The reads stay out of the connection's SQL log, which the test may be reading.
//
//   QCOMPARE(test::scalar(main.Connection(lib), "select count(*) from file").toInt(), 4);
//   QCOMPARE(test::rows(connection, "select ParentID, delFlag from FileRelation where ChildID = "
//                                   + id), QStringList{"0|false"});
//   const QString docs = test::idOf(connection, "Docs", "GRO");
//
// They throw DbError as Recordset does.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace zelvik::db {
class Connection;
}

namespace zelvik::test {

// First column of the first row of a Jet SQL text (an invalid QVariant when there is no row).
QVariant scalar(db::Connection &connection, const QString &jetSql);
// Every row of the text as its columns joined by "|" (NULL as "NULL", dates as
// "yyyy-MM-dd HH:mm:ss").
QStringList rows(db::Connection &connection, const QString &jetSql);
// The ID of the item named `name` (and of type `type` unless empty); empty when there is none.
QString idOf(db::Connection &connection, const QString &name, const QString &type = {});

} // namespace zelvik::test
