/*
 * Fills a TestLibrary with a fixed set of items, links and one block, so that tests can rely on
 * known IDs. The rows go in through the library's own connection, which must be open.
 */
#include "SeedLibrary.h"
#include "TestLibrary.h"

namespace zelvik::test {

void seedLibrary(TestLibrary &lib)
{
    // The rows depend on each other: linknum 2 of item 102 matches its two FileRelation rows,
    // under 100 and 101, and its BlockID 7 names the block row. Change them together. Doubled
    // quotes are SQL escapes, so 'WHERE ext = ''pdf''' is stored as WHERE ext = 'pdf'.
    static const char *const statements[] = {
        "INSERT INTO file (ID, name, type, path, subject, status, linknum) VALUES "
        "(100, 'Papers', 'GRO', '', '', 0, 1), (101, 'Physics', 'GRO', '', '', 0, 1)",
        "INSERT INTO file (ID, name, type, ext, path, CreateDate, ImportDate, FileModifyDate, "
        "FileSize, linknum, status, author, BlockID) VALUES (102, 'report', 'FIL', 'pdf', "
        "'/home/u/docs', '2023-12-01 10:00:00', '2024-01-04 00:00:00', '2024-01-04 09:30:00', "
        "1234, 2, 31, 'Smith', 7)",
        "INSERT INTO file (ID, name, type, ext, path, ImportDate, linknum, status, keywords) "
        "VALUES (103, 'notes', 'FIL', 'txt', '/home/u', '2024-01-02 00:00:00', 1, 0, "
        "'äpfel und Birnen')",
        "INSERT INTO file (ID, name, type, path, subject, status, linknum, comments) VALUES "
        "(104, 'Todo', 'NOT', '', '', 0, 1, 'buy milk'), (105, 'WHERE ext = ''pdf''', 'SER', "
        "'', '', 0, 1, 'WHERE ext = ''pdf''')",
        "INSERT INTO file (ID, name, type, ext, path, ImportDate, linknum, status) VALUES "
        "(106, 'O''Brien paper', 'FIL', 'PDF', '/home/u', '2024-01-10 00:00:00', 1, 0)",
        "INSERT INTO FileRelation (ParentID, ChildID, delFlag) VALUES (0, 100, 0), "
        "(100, 101, 0), (100, 102, 0), (101, 102, 0), (101, 103, 0), (100, 104, 0), "
        "(100, 105, 0), (101, 106, 1)",
        "INSERT INTO block (BlockID, block) VALUES (7, X'616263')",
    };
    for (const char *sql : statements)
        lib.connection().execute(QString::fromUtf8(sql));
    // Drops the inserts from the log, so executedSql() starts with what the test itself runs.
    lib.clearSqlLog();
}

} // namespace zelvik::test
