#pragma once
// frmSelField: the column chooser (caption "Choose Detail ..."), shown modally. It lists the
// columns of the item list as check-box entries, in column order: first the fields of the
// field-name column list (checked, with their widths from the width column list), then the other
// fields of the field list (unchecked, width "1000"). A checked entry is shown as a column; the
// entries' order is the columns' order. The width box `Text1` shows and edits the width of the
// selected entry, in twips like the width column list.
//
// OK replaces the three column lists from the checked entries (names, widths, positions 1, 2, ...
// as text), each followed by one empty element; Cancel leaves them as they were. The lists are
// only changed in memory; the caller rebuilds the columns.
//
// Judgement: a width typed as something other than a whole number (or left empty) keeps the
// entry's previous width, so that a slip cannot hide a column by giving it width 0; a column
// list shorter than the field-name list gives the missing widths "1000". Names the field list
// does not know are listed as they are, so the user can hide them.
//
// Widgets: ListView1, cmdUp, cmdDown, cmdShow, cmdHide, cmdOK, cmdCancel, Text1, Label1.
// Threading: user-interface thread only.

#include "shell/controls/ListItem.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelvik {

class ListView;

class frmSelField : public QDialog
{
    Q_OBJECT
public:
    // Reads and (on OK) replaces `titles`, `widths` and `positions`, which must outlive the
    // dialog; `fieldList` is the ";"-separated list of the fields offered.
    frmSelField(QStringList &titles, QStringList &widths, QStringList &positions,
                const QString &fieldList, QWidget *parent = nullptr);

    ListView *ListView1 = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdShow = nullptr;
    QPushButton *cmdHide = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label1 = nullptr;

private:
    void Form_Load(const QString &fieldList);
    void entryClicked(const ListItem &item);
    void showSelected(bool shown);
    void move(int step);
    // Text1's text becomes the width of `item` (when it is a whole number).
    void storeWidth(const ListItem &item);
    void accept() override;

    QStringList &m_titles;
    QStringList &m_widths;
    QStringList &m_positions;
    // The entry whose width Text1 shows.
    ListItem m_shown;
};

} // namespace zelvik
