#pragma once
// The summary fields of an item and the writes of the summary window, without any window.
//
// - The ten fields, by index: 0 Name (name), 1 Author, 2 Subject, 3 Keywords, 4 Publisher,
//   5 Status (status, a number), 6 Comments, 7 Path, 8 Abstract, 9 Note: summaryField(i).
// - The status rules: the ones digit of `status` is the reading status, the tens digit the
//   quality; a click sets its own digit and keeps every other one (statusWithReading,
//   statusWithQuality).
// - writeSeveral(): the several-item write. Only the fields given as non-empty texts are written,
//   to every item, as typed: each text reaches SQL through the engine's literal quoting, the
//   status as a decimal number checked to be one, the ID as a decimal number.
//
// Part of zelvik_core. Threading: user-interface thread only.

#include <QList>
#include <QString>
#include <array>

namespace zelvik {

class LibraryRegister;

namespace db {
class FaultInjector;
}

namespace metadata {

inline constexpr int SummaryFieldCount = 10;
inline constexpr int StatusField = 5;
inline constexpr int NameField = 0;
inline constexpr int PathField = 7;

struct SummaryField
{
    const char *label;  // "Name", "Author" ...
    const char *column; // the `file` column the field edits
};
// The field of index 0..9.
const SummaryField &summaryField(int index);

// The status after a click of reading-status button `digit` (0..3) on a status box holding
// `boxText`: (whole part of v / 10) x 10 + digit, v the number at the text's start (0 for none).
qint64 statusWithReading(const QString &boxText, int digit);
// The same for quality button `digit`: (whole part of v / 100) x 100 + digit x 10 + the reading
// digit (v rounded, modulo 10).
qint64 statusWithQuality(const QString &boxText, int digit);

// One item of the several-item write: its library (by index, and the database path the window
// was filled for, so that a library closed meanwhile is never mistaken for another) and its ID.
struct SummaryTarget
{
    qint16 libIdx = 0;
    QString libraryPath;
    QString itemId;
};

using SummaryTexts = std::array<QString, SummaryFieldCount>;

// Writes every non-empty text of `texts` into each target's row, targets in order; the status
// (index 5) must then be a whole decimal number. Before anything is written every target is
// checked: its ID a decimal number, its library still open at the same path; otherwise DbError
// (source "Summary") and nothing is written.
// The writes of one library run in batches of `batchSize` items (one transaction each, one
// savepoint per item, so an item is written whole or not at all). A failure undoes the failing
// item only, commits the items written before it and throws the DbError; a second call writes
// everything again from the first target.
// Fault points, in order per batch: Statement before each update (one per non-empty field per
// item), Commit before the batch's commit.
// Returns the number of items written.
qint64 writeSeveral(LibraryRegister &libraries, const QList<SummaryTarget> &targets,
                    const SummaryTexts &texts, db::FaultInjector *faults = nullptr,
                    int batchSize = 256);

} // namespace metadata
} // namespace zelvik
