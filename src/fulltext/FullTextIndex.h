#pragma once
// The content index inside a library: two tables the program creates when it first indexes a
// library (so the template and older libraries stay as they are, and a library is indexed on its
// first open in this version):
//   FullText       FTS5, tokenize 'trigram': rowid = the item's ID, body = its folded text
//                  (db::foldContentText). Trigrams find fragments inside words and words of any
//                  language or script; the fold removes case and diacritics (ContentMatch.h).
//   FullTextState  ID INTEGER PRIMARY KEY, outcome (0 text indexed, 1 no text to index,
//                  2 skipped), reason (why a file was skipped): one row per "FIL" item the
//                  indexer has dealt with, so indexing resumes at the next open where it stopped.
// A row of FullText exists exactly for the items whose state is 0; both go with the item.
// Part of zelvik_core.

#include <QList>
#include <QString>

struct sqlite3;

namespace zelvik::db {
class Connection;
}

namespace zelvik::fulltext {

inline constexpr char IndexTable[] = "FullText";
inline constexpr char StateTable[] = "FullTextState";

// Creates both tables when they are missing, in one transaction (any thread, on that thread's
// own handle). Returns SQLite's result code.
int ensureIndexTables(sqlite3 *db);

// Whether the library has the index tables (reads the schema only). Never throws.
bool hasIndex(db::Connection &connection);

// Drops item `id`'s index rows, if the library has the index (the purge calls it in the
// savepoint that deletes the item's row). Throws db::DbError.
void forgetItem(db::Connection &connection, qint64 id);

struct SkippedItem
{
    qint64 id = 0;
    QString reason;
};
// The items whose stored copy could not be read for the index, by ID (empty without the index).
// Throws db::DbError.
QList<SkippedItem> skippedItems(db::Connection &connection);

} // namespace zelvik::fulltext
