#pragma once
// The content index's text form and the condition Content('fragment') stands for.
//
// The index (src/fulltext) keeps each stored copy's text in the FTS5 table `FullText` (rowid =
// the item's ID, one column `body`) with the trigram tokenizer: every run of three characters is
// a term, so a fragment matches inside words ("port" finds "report") and in scripts written
// without blanks, with no word list of any language. SQLite's trigram folds case but, in the
// SQLite this program is built with, cannot drop diacritics, so both the stored text and every
// searched fragment pass through foldContentText() first: "Café" and "cafe" are then the same.
//
// Content('fragment') in a condition (the search dialog's "Content like:", saved-query criteria,
// the filter box) is translated into
//   ID IN (SELECT rowid FROM FullText WHERE FullText MATCH '"folded fragment"')
// for a folded fragment of three characters or more (the trigram index answers it), into
//   ID IN (SELECT rowid FROM FullText WHERE instr(body, 'folded') > 0)
// for one or two characters (the trigram index holds no shorter terms, so this reads every
// text), and into "ID IN (SELECT rowid FROM FullText)" for an empty one. The fragment is plain
// text: no wildcards, quotes stand for themselves. A library whose index table does not exist yet
// rejects the condition ("no such table: FullText") like any other bad condition.
// Thread-safe (pure functions).

#include <QString>
#include <QStringView>

namespace zelvik::db {

// The text as the index keeps it: compatibility-decomposed (NFKD), combining marks dropped,
// case-folded, every run of white space (line breaks included) one blank, no blank at the ends.
QString foldContentText(QStringView text);

// The SQLite condition for Content(fragment), as described above (`fragment` unfolded).
QString contentCondition(QStringView fragment);

} // namespace zelvik::db
