/*
 * Lets the user choose, order and size the columns of a list. Form_Load enters the current columns
 * first, checked, and the remaining fields after them; each entry keeps its width in its Tag.
 * m_shown remembers the entry whose width stands in Text1, and the box is stored back to it before
 * another entry is shown, moved or accepted. The constructor's three lists are held by reference
 * and rewritten only in accept, so Cancel leaves them as they were.
 */
#include "metadata/frmSelField.h"

#include "metadata/FieldChooser.h"
#include "shell/controls/ListView.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvik {

namespace {
// Used for a column without a stored width and for each field that is not yet a column.
const QString DefaultWidth = QStringLiteral("1000");

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are autoDefault unless told otherwise, and Enter in the width box
    // would then press one of them.
    button->setAutoDefault(false);
    return button;
}
} // namespace

// The three lists must outlive the dialog, because accept writes its result straight into them.
frmSelField::frmSelField(QStringList &titles, QStringList &widths, QStringList &positions,
                         const QString &fieldList, QWidget *parent)
    : QDialog(parent), m_titles(titles), m_widths(widths), m_positions(positions)
{
    setObjectName(QStringLiteral("frmSelField"));
    setWindowTitle(QStringLiteral("Choose Detail ..."));

    ListView1 = new ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setCheckboxes(true);
    ListView1->setView(3);
    ListView1->ColumnHeadersAdd(QString(), QStringLiteral("Field"), 3000);

    cmdUp = makeButton(this, "cmdUp", QStringLiteral("Move Up"));
    cmdDown = makeButton(this, "cmdDown", QStringLiteral("Move Down"));
    cmdShow = makeButton(this, "cmdShow", QStringLiteral("Show"));
    cmdHide = makeButton(this, "cmdHide", QStringLiteral("Hide"));
    cmdOK = makeButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = makeButton(this, "cmdCancel", QStringLiteral("Cancel"));
    Label1 = new QLabel(QStringLiteral("Width of selected column[in pixel]:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Limits typing to whole numbers from 0 to 1000000. The box can still be left empty, which
    // storeWidth allows for.
    Text1->setValidator(new QIntValidator(0, 1000000, Text1));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {cmdUp, cmdDown, cmdShow, cmdHide})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *top = new QHBoxLayout;
    top->addWidget(ListView1, 1);
    top->addLayout(buttons);
    auto *width = new QHBoxLayout;
    width->addWidget(Label1);
    width->addWidget(Text1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(width);
    resize(420, 380);

    connect(ListView1, &ListView::ItemClick, this, &frmSelField::entryClicked);
    connect(cmdShow, &QPushButton::clicked, this, [this] { showSelected(true); });
    connect(cmdHide, &QPushButton::clicked, this, [this] { showSelected(false); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { move(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { move(1); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSelField::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelField::reject);

    Form_Load(fieldList);
}

void frmSelField::Form_Load(const QString &fieldList)
{
    const QStringList titles = choosers::usedElements(m_titles);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const ListItem entry = ListView1->Add(QString(), titles.at(i));
        entry.setChecked(true);
        // Widths pair with titles by index. value() gives an empty string past the end, so a
        // shorter width list falls back to the default.
        const QString width = m_widths.value(i);
        entry.setTag(width.isEmpty() ? DefaultWidth : width);
    }
    for (const QString &field : choosers::usedElements(fieldList.split(u';'))) {
        // Keeps a field from being listed twice: with the columns Name and Year and the fields
        // Name, Author and Year, the entries are Name, Year, Author.
        if (titles.contains(field))
            continue;
        const ListItem entry = ListView1->Add(QString(), field);
        entry.setTag(DefaultWidth);
    }
    cmdHide->setEnabled(true);
    cmdShow->setEnabled(false);
    if (ListView1->Count() > 0) {
        // Entries count from 1. In an empty list m_shown stays null, and storeWidth then does
        // nothing.
        m_shown = ListView1->ListItems(1);
        ListView1->setSelectedItem(m_shown);
        Text1->setText(m_shown.Tag());
    }
}

void frmSelField::storeWidth(const ListItem &item)
{
    // Skips a null entry and one that does not belong to this list.
    if (item.isNull() || item.listView() != ListView1)
        return;
    bool number = false;
    // The conversion serves only as a test; the text itself is stored. An empty box fails it, so
    // the entry keeps its former width.
    Text1->text().toInt(&number);
    if (number)
        item.setTag(Text1->text());
}

void frmSelField::entryClicked(const ListItem &item)
{
    // The order matters: the box still holds the previous entry's width, so it is stored there
    // before m_shown changes. If 80 was typed for Name and Year is clicked, Name gets the 80.
    storeWidth(m_shown);
    m_shown = item;
    Text1->setText(item.Tag());
    cmdHide->setEnabled(item.Checked());
    cmdShow->setEnabled(!item.Checked());
}

void frmSelField::showSelected(bool shown)
{
    const ListItem item = ListView1->SelectedItem();
    if (item.isNull())
        return;
    // Only the check mark changes; the entry keeps its place and width, and accept later reads the
    // mark.
    item.setChecked(shown);
    cmdShow->setEnabled(!shown);
    cmdHide->setEnabled(shown);
}

void frmSelField::move(int step)
{
    const ListItem item = ListView1->SelectedItem();
    if (item.isNull())
        return;
    // The width box follows its entry: store it first, then show the moved entry again.
    storeWidth(m_shown);
    // step is -1 for up and 1 for down. The entry is fetched again by the index moveEntry returns,
    // so that m_shown and the width box go on describing the moved entry.
    const int index = choosers::moveEntry(*ListView1, item.Index(), step);
    m_shown = ListView1->ListItems(index);
    Text1->setText(m_shown.Tag());
}

void frmSelField::accept()
{
    // The box shows the entry last clicked (the selected one, unless the keyboard moved the
    // selection), so its text goes to that entry.
    storeWidth(m_shown);
    QStringList titles;
    QStringList widths;
    QStringList positions;
    // Entries without a check mark are dropped and the rest numbered from 1 in list order: with A
    // and C checked and B not, the titles are A, C and the positions 1, 2.
    for (int i = 1; i <= ListView1->Count(); ++i) {
        const ListItem entry = ListView1->ListItems(i);
        if (!entry.Checked())
            continue;
        titles << entry.Text();
        widths << entry.Tag();
        positions << QString::number(titles.size());
    }
    // The three lists are replaced together, so an index means the same column in each, and before
    // the base call ends the dialog, so the caller finds them ready.
    m_titles = choosers::withEndMark(titles);
    m_widths = choosers::withEndMark(widths);
    m_positions = choosers::withEndMark(positions);
    QDialog::accept();
}

} // namespace zelvik
