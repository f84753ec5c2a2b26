#pragma once
// Internal to the engine layer: the translator's pass over expressions. It reads the operands of
// operators the way Jet binds them (^, unary sign, * /, \, Mod, + -, &, then comparisons) and
// rewrites where SQLite would answer differently:
//   a & b                -> jet_cat(a, b)              (a Null operand counts as empty text)
//   a \ b, a ^ b         -> jet_intdiv(a, b), jet_pow(a, b)
//   d + n, d - n, d - e  -> jet_datecalc(d, 1|-1, n)   when an operand is a date by its form:
//                           a #date#, Now(), Date(), DateAdd(), DateSerial(), DateValue(), CDate()
//                           or a date column of the library (CreateDate, ImportDate,
//                           FileModifyDate); the result is a date in the stored form, or days
//   a / b                -> (1.0 * a / b)              (Jet's / never cuts integers)
//   a mod b * c          -> a % (b * c)                (Mod binds looser than * and /)
//   x = y  (neither a column)  -> x COLLATE NOCASE = y  (also <>, <, >, <=, >=, IN, BETWEEN)
//   delFlag = -1         -> delFlag = 1                (Jet's True against a stored yes/no)
// Every rewrite is local to the tokens of its operands; an operand it cannot read leaves the
// operator as the token pass made it.

#include "store/engine/JetTokenizer.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace zelvik::db::jet {

// The translation in progress: tokens, the significant ones by index, and per token its
// replacement and the texts emitted before and after it.
struct Rewrites
{
    QStringView text;
    const QList<Token> &tokens;
    const std::vector<qsizetype> &sig;
    std::vector<QString> &replacement;
    std::vector<bool> &replaced;
    std::vector<QString> &before;
    std::vector<QString> &after;
};

void rewriteExpressions(Rewrites &r);

} // namespace zelvik::db::jet
