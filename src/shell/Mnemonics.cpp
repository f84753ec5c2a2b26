#include "shell/Mnemonics.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSet>

namespace zelvik {

namespace {

// The caption an entry had before a letter was chosen for it; set only on entries we changed.
const char *const PlainTextProperty = "zelvikPlainText";

// The position of the "&" that marks a mnemonic in `text`, or -1.
qsizetype mnemonicPosition(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i; // an escaped "&"
            continue;
        }
        return i;
    }
    return -1;
}

// Inserts "&" before the first character of `plain` not in `taken` (word starts first);
// returns the caption unchanged when every candidate is taken.
QString withMnemonic(const QString &plain, QSet<QChar> &taken)
{
    const auto candidate = [&](qsizetype i) {
        const QChar c = plain.at(i);
        return c.isLetterOrNumber() && !taken.contains(c.toLower()) &&
               (i == 0 || plain.at(i - 1) != u'&');
    };
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < plain.size() && chosen < 0; ++i) {
        if (candidate(i) && (i == 0 || !plain.at(i - 1).isLetterOrNumber()))
            chosen = i;
    }
    for (qsizetype i = 0; i < plain.size() && chosen < 0; ++i) {
        if (candidate(i))
            chosen = i;
    }
    if (chosen < 0)
        return plain;
    taken.insert(plain.at(chosen).toLower());
    QString text = plain;
    text.insert(chosen, u'&');
    return text;
}

class MnemonicAssigner : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *menu = qobject_cast<QMenu *>(watched))
                assignMnemonics(menu);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString withoutMnemonic(const QString &text)
{
    const qsizetype at = mnemonicPosition(text);
    return at < 0 ? text : QString(text).remove(at, 1);
}

QChar mnemonicOf(const QString &text)
{
    const qsizetype at = mnemonicPosition(text);
    return at < 0 ? QChar() : text.at(at + 1).toLower();
}

void assignMnemonics(QMenu *menu)
{
    if (!menu)
        return;
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && !action->text().isEmpty())
            entries << action;
    }
    // The fixed mnemonics first: they cannot move.
    QSet<QChar> taken;
    for (QAction *action : std::as_const(entries)) {
        if (!action->property(PlainTextProperty).isValid()) {
            if (const QChar fixed = mnemonicOf(action->text()); !fixed.isNull())
                taken.insert(fixed);
        }
    }
    QList<QAction *> pending;
    for (QAction *action : std::as_const(entries)) {
        const QVariant plain = action->property(PlainTextProperty);
        if (!plain.isValid()) {
            if (mnemonicOf(action->text()).isNull())
                pending << action;
            continue;
        }
        const QString text = action->text();
        const QChar earlier = mnemonicOf(text);
        // A caption its owner changed since (a toggled text) is taken as the new plain text; a
        // letter that a fixed mnemonic or an earlier entry now has is given up.
        if (withoutMnemonic(text) != plain.toString() || earlier.isNull() ||
            taken.contains(earlier)) {
            action->setProperty(PlainTextProperty, withoutMnemonic(text));
            pending << action;
            continue;
        }
        taken.insert(earlier);
    }
    for (QAction *action : std::as_const(pending)) {
        const QVariant stored = action->property(PlainTextProperty);
        const QString plain = stored.isValid() ? stored.toString() : action->text();
        action->setProperty(PlainTextProperty, plain);
        action->setText(withMnemonic(plain, taken));
    }
}

QObject *installMnemonicAssigner(QCoreApplication *app)
{
    auto *assigner = new MnemonicAssigner(app);
    app->installEventFilter(assigner);
    return assigner;
}

} // namespace zelvik
