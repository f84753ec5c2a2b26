/*
 * Reduces text to one comparable form in a single pass over its code points, and builds SQL
 * conditions from fragments put through the same reduction. The shape of a condition depends on
 * how many characters are left after folding, not on how many were typed.
 */
#include "store/engine/ContentMatch.h"

#include "store/engine/JetSql.h"

namespace zelvik::db {

QString foldContentText(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    bool blank = false;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() &&
            decomposed.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            ++i;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        if (QChar::isSpace(c) || category == QChar::Other_Control) {
            // The blank is only remembered here and written before the next kept character, so
            // runs at the ends vanish: " a \n b " becomes "a b".
            blank = !out.isEmpty();
            continue;
        }
        if (blank) {
            out += u' ';
            blank = false;
        }
        const char32_t folded = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(folded)) {
            out += QChar(QChar::highSurrogate(folded));
            out += QChar(QChar::lowSurrogate(folded));
        } else {
            out += QChar(char16_t(folded));
        }
    }
    return out;
}

QString contentCondition(QStringView fragment)
{
    const QString folded = foldContentText(fragment);
    if (folded.isEmpty())
        return QStringLiteral("ID IN (SELECT rowid FROM FullText)");
    // Counted in code points: two characters outside the BMP have size() 4 but still take this
    // branch.
    if (folded.toUcs4().size() < 3)
        return QStringLiteral("ID IN (SELECT rowid FROM FullText WHERE instr(body, ") +
               jetTextLiteral(folded) + QStringLiteral(") > 0)");
    // One FTS5 phrase: inside double quotes a quote is doubled, everything else is literal.
    QString phrase = folded;
    // The fragment a"b becomes the phrase "a""b".
    phrase.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("ID IN (SELECT rowid FROM FullText WHERE FullText MATCH ") +
           jetTextLiteral(u'"' + phrase + u'"') + u')';
}

} // namespace zelvik::db
