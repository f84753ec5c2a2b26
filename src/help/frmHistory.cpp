/*
 * Shows a fixed list of history lines in a read-only text box inside a window of its own. The
 * constructor creates the box and fills it once from historyLines(); after that only the layout
 * changes, when resizeEvent fits the box to the new window size.
 */
#include "help/frmHistory.h"

#include "shell/controls/Twips.h"

#include <QPlainTextEdit>
#include <QResizeEvent>

namespace zelvik {

// Qt::Window makes this a separate window although it has a parent; the parent still owns it and
// deletes it with itself.
frmHistory::frmHistory(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("Update History"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text;
    for (const QString &line : historyLines())
        text += line + u'\n';
    Text1->setPlainText(text);
    // Comes after Text1 is created, because resizeEvent uses the box without a null check.
    resize(520, 360);
}

// The lines are shown in exactly this order and are not sorted. The numbers do not rise throughout
// (v.1212 stands before v.223) and some lines have none, so sorting by them would break the
// sequence.
QStringList frmHistory::historyLines()
{
    return {
        QStringLiteral("v.612 design draft and start coding"),
        QStringLiteral("v.824 add filter box above listview"),
        QStringLiteral("v.824 fix AddRootNote bug 'element not found' for building node in record "
                       "order"),
        QStringLiteral("v.824 expend unloaded selected node when Load again"),
        QStringLiteral("v.824 enhance query function,add x day before query"),
        QStringLiteral("v.826 add View->Choose Detail ..."),
        QStringLiteral("v.826 add Read Status and Quality in Summary dialog"),
        QStringLiteral("v.826 Color ListItem"),
        QStringLiteral("v.826 use Combobox as Filter box"),
        QStringLiteral("v.826 Add View->Custom Summary"),
        QStringLiteral("v.828 Add Edit->Search"),
        QStringLiteral("v.828 modify Close Lib appearance"),
        QStringLiteral("v.828 fix ImportDate bug when different lib copy,fix rename contain ' bug"),
        QStringLiteral("v.831 Add treeview dragdrop"),
        QStringLiteral("v.909 Add update all"),
        QStringLiteral("v.1006 add Settings(normal,intersetion,unoin)"),
        QStringLiteral("v.1210 store files on HD"),
        QStringLiteral("v.1211 fix bug of restore and change ico"),
        QStringLiteral("v.1212 add Abstract field and Note field"),
        QStringLiteral("add garbage files collect later"),
        QStringLiteral("v.223 change ico and add note search"),
        QStringLiteral("hold select mark after add files to collection"),
        QStringLiteral("310 fast selgp "),
    };
}

void frmHistory::resizeEvent(QResizeEvent *event)
{
    // The margins are converted on each resize for this window. A window smaller than a margin
    // gives a box of size 0 instead of a negative one.
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    Text1->setGeometry(0, 0, std::max(0, size.width() - twipsToPixelsX(100, this)),
                       std::max(0, size.height() - twipsToPixelsY(500, this)));
}

} // namespace zelvik
