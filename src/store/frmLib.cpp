/*
 * Asks for a library's name and file and leaves the answer in two text fields that the caller
 * reads after the dialog closes. The caption and the kind of file dialog follow myType, which must
 * be set before the dialog is shown. Each way of giving up runs through CancelButton_Click, so
 * empty texts are the sign of a cancelled dialog.
 */
#include "store/frmLib.h"

#include "shell/services/Prompts.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zelvik {

namespace {
const QString kFilter = QStringLiteral("Library (*.mdb)|*.mdb");
const QString kMdb = QStringLiteral(".mdb");
} // namespace

frmLib::frmLib(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLib"));
    setModal(true);

    auto *nameLabel = new QLabel(QStringLiteral("Library Name:"), this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    auto *fileLabel = new QLabel(QStringLiteral("Library File:"), this);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMinimumWidth(320);
    cmdChoose = new QPushButton(QStringLiteral("..."), this);
    cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
    // Without this, the button would become the default one while it has the focus, and Enter
    // would open the file dialog instead of finishing.
    cmdChoose->setAutoDefault(false);
    OKButton = new QPushButton(QStringLiteral("Finish"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(Text1, 0, 1, 1, 2);
    grid->addWidget(fileLabel, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(cmdChoose, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 2, 0, 1, 3);
    // A fixed border: the dialog keeps the size its contents need.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdChoose, &QPushButton::clicked, this, &frmLib::cmdChoose_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmLib::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmLib::CancelButton_Click);
}

QString frmLib::caption() const
{
    return myType == u"new" ? QStringLiteral("Create Library ...")
                            : QStringLiteral("Choose Library ...");
}

void frmLib::showEvent(QShowEvent *event)
{
    // Set here and not in the constructor, because myType is assigned after construction.
    setWindowTitle(caption());
    QDialog::showEvent(event);
}

// "Books" becomes "Books.mdb" and "Books.mdb" stays as it is. For a name shorter than four
// characters right(4) returns the whole name, so the extension is added.
QString frmLib::withMdbExtension(const QString &fileName)
{
    // The comparison is exact: "LIB.MDB" still gets ".mdb".
    return fileName.right(4) == kMdb ? fileName : fileName + kMdb;
}

void frmLib::cmdChoose_Click()
{
    const QString title = QStringLiteral("Open");
    QString chosen;
    if (myType == u"new") {
        chosen = Prompts::instance().saveFile(title, kFilter, {}, {});
    } else {
        const QStringList files = Prompts::instance().openFiles(title, kFilter, {}, false);
        chosen = files.isEmpty() ? QString() : files.first();
    }
    // A dismissed file dialog leaves both texts as they were, including anything typed by hand.
    if (chosen.isEmpty())
        return;
    // Only the last suffix is cut: "Books.v2.mdb" gives the name "Books.v2".
    Text1->setText(QFileInfo(chosen).completeBaseName());
    Text2->setText(withMdbExtension(chosen));
}

void frmLib::OKButton_Click()
{
    // The texts are not checked here; a field left empty reaches the caller as it is.
    accept();
}

void frmLib::CancelButton_Click()
{
    Text1->clear();
    Text2->clear();
    // The base class must be named: a plain reject() would call the override below, which calls
    // this method again without end.
    QDialog::reject();
}

void frmLib::reject()
{
    // Closing the dialog any other way than "Finish" means the user gave up.
    CancelButton_Click();
}

} // namespace zelvik
