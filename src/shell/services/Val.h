#pragma once
// The leading-number conversion used wherever stored or typed text is read as a number:
// leading blanks are skipped, then an optional sign and the longest run of digits (with one
// decimal point, and an exponent) are read; anything after them is ignored. An empty or
// non-numeric text reads as 0. "12ID 5" -> 12, " 3.5;" -> 3.5, "abc" -> 0, "" -> 0.

#include <QStringView>

namespace zelvik {

double Val(QStringView text);

// Val() truncated towards zero to a whole number and clamped to the range of the result type.
qint64 ValInt(QStringView text);

} // namespace zelvik
