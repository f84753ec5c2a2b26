#pragma once
// The parts the column chooser (frmSelField) and the summary field chooser (frmCustomSummary)
// share: the split lists they read and write, and the list of check-box entries whose order the
// "Move Up" / "Move Down" buttons change.
//
// A split list is a setting split at ";": every element is followed by ";", so the list ends
// with one empty element that is not a field. usedElements() gives the elements before it;
// withEndMark() adds it back when a chooser replaces a list. Threading: user-interface thread.

#include <QStringList>

namespace zelvik {

class ListView;

namespace choosers {

// The elements of `list` up to the one before the last (none for an empty list).
QStringList usedElements(const QStringList &list);
// `elements` followed by one empty element.
QStringList withEndMark(QStringList elements);

// Swaps the entry at `index` (from 1) with its neighbour `index + step` (step -1 or +1): texts,
// tags and check states change places and the moved entry stays selected. Nothing happens when
// the neighbour does not exist. Returns the moved entry's new index.
int moveEntry(ListView &list, int index, int step);

} // namespace choosers
} // namespace zelvik
