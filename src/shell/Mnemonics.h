#pragma once
// Keyboard access to every menu entry. The menus' captions are fixed texts, some with a mnemonic
// ("&Close") and most without ("Open Library ..."); each entry without one gets one when its menu
// is about to show, by an "&" put before a letter of the caption, so the visible text stays as it
// is. Entries are added by many subsystems, at any time, and a menu's make-up changes with the
// node it is shown for, so the letters are chosen where the whole menu is known: when it shows.
//
// assignMnemonics(menu): the fixed mnemonics stay (even where two collide: the caption is fixed);
// a letter chosen earlier stays while no fixed one or earlier entry has it, so an entry keeps its
// key as long as it can. Each other entry takes the first free letter or digit that starts a
// word of its caption, else the first free one anywhere in it, compared without regard to case.
// An entry with no free character in its caption stays without one.
// mnemonicOf(text): the mnemonic of a caption, lower-cased; a null QChar for none ("&&" is a
// plain "&").
// installMnemonicAssigner(app): assigns every menu's mnemonics whenever a menu of the program is
// shown (an event filter on the application, so menus built later are covered too).
// Threading: user-interface thread only.

#include <QChar>
#include <QString>

class QCoreApplication;
class QObject;
class QMenu;

namespace zelvik {

QChar mnemonicOf(const QString &text);
// `text` without the "&" of its mnemonic: the caption as the menu shows it ("&&" stays).
QString withoutMnemonic(const QString &text);
void assignMnemonics(QMenu *menu);
// Returns the filter (owned by `app`; deleting it ends the assigning).
QObject *installMnemonicAssigner(QCoreApplication *app);

} // namespace zelvik
