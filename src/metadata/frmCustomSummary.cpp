/*
 * Lets the user pick and order the fields of the summary. The constructor builds the widgets and
 * then fills the list from the caller's list and the offered fields. From then on the list control
 * itself holds the working state: ticks and moves change only its entries. The caller's list is
 * touched once, in accept, which reads the entries back from top to bottom.
 */
#include "metadata/frmCustomSummary.h"

#include "metadata/FieldChooser.h"
#include "shell/controls/ListView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvik {

namespace {
const QString Location = QStringLiteral("Location");

// Push buttons in a QDialog are auto-default unless told otherwise, so without this call Enter in
// the list would press one of them.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}
} // namespace

frmCustomSummary::frmCustomSummary(QStringList &showField, const QString &fieldList,
                                   QWidget *parent)
    : QDialog(parent), m_showField(showField)
{
    setObjectName(QStringLiteral("frmCustomSummary"));
    setWindowTitle(QStringLiteral("Custom Summary"));
    // A dialog window has no minimise/maximise buttons and no task bar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    ListView1 = new ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setCheckboxes(true);
    ListView1->setView(3);
    ListView1->ColumnHeadersAdd(QString(), QStringLiteral("Field"), 3000);
    cmdUp = makeButton(this, "cmdUp", QStringLiteral("Move Up"));
    cmdDown = makeButton(this, "cmdDown", QStringLiteral("Move Down"));
    cmdOK = makeButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = makeButton(this, "cmdCancel", QStringLiteral("Cancel"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdUp);
    buttons->addWidget(cmdDown);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    setFixedSize(360, 340);

    // This is the class's own one-argument move, which hides QWidget::move: -1 goes up, 1 goes
    // down.
    connect(cmdUp, &QPushButton::clicked, this, [this] { move(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { move(1); });
    connect(cmdOK, &QPushButton::clicked, this, &frmCustomSummary::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCustomSummary::reject);

    Form_Load(fieldList);
}

// With Author and Title shown and "Title;Year;Author" offered, the entries become Author and Title
// ticked, then Year and Location unticked. The shown list sets the order of its own fields; the
// offered list orders only the rest.
void frmCustomSummary::Form_Load(const QString &fieldList)
{
    const QStringList shown = choosers::usedElements(m_showField);
    for (const QString &field : shown)
        ListView1->Add(QString(), field).setChecked(true);
    for (const QString &field : choosers::usedElements(fieldList.split(u';'))) {
        if (!shown.contains(field))
            ListView1->Add(QString(), field);
    }
    if (!shown.contains(Location))
        ListView1->Add(QString(), Location);
    // Entries count from 1. Selecting the first one gives the move buttons something to act on at
    // once.
    if (ListView1->Count() > 0)
        ListView1->setSelectedItem(ListView1->ListItems(1));
}

void frmCustomSummary::move(int step)
{
    const ListItem item = ListView1->SelectedItem();
    if (!item.isNull())
        choosers::moveEntry(*ListView1, item.Index(), step);
}

// The caller's list is replaced before the base class ends the dialog, so it is already up to date
// when the caller regains control.
void frmCustomSummary::accept()
{
    QStringList shown;
    for (int i = 1; i <= ListView1->Count(); ++i) {
        const ListItem entry = ListView1->ListItems(i);
        if (entry.Checked())
            shown << entry.Text();
    }
    m_showField = choosers::withEndMark(shown);
    QDialog::accept();
}

} // namespace zelvik
