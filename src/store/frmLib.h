#pragma once
// frmLib: the library dialog of "New  Library ..." and "Open Library ...". The caller sets
// myType ("new" or "open"), shows it modally (Prompts::showModal) and reads Text1 (the library's
// name) and Text2 (its database file): both non-empty means the user finished. "Cancel", Escape
// and the window's close button empty both texts.
//
// "..." asks for the file (a save-file dialog for "new", an open-file dialog otherwise, title
// "Open", filter "Library (*.mdb)|*.mdb"); a chosen file sets Text1 to its base name and Text2 to
// its path with ".mdb" appended unless its last four characters are exactly ".mdb".
// Threading: user-interface thread only.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace zelvik {

class frmLib : public QDialog
{
    Q_OBJECT
public:
    explicit frmLib(QWidget *parent = nullptr);

    QString myType;

    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *cmdChoose = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // The caption for myType: "Create Library ..." for "new", else "Choose Library ...". Set
    // when the dialog is shown.
    QString caption() const;

    // "..." / "Finish" / "Cancel".
    void cmdChoose_Click();
    void OKButton_Click();
    void CancelButton_Click();

    // Text2's value for a chosen file name.
    static QString withMdbExtension(const QString &fileName);

    void reject() override; // Escape and the close button: as "Cancel"

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace zelvik
