#pragma once
// frmCustomSummary: the summary field chooser (caption "Custom Summary"), a fixed-size modal
// dialog without minimise and maximise buttons and without a task bar entry. It lists the
// summary pane's fields as check-box entries in display order: first the summary field list
// (checked), then the other fields of the field list (unchecked), then "Location" (the place of
// a file's stored copy) unchecked when the summary field list lacks it.
//
// OK replaces the summary field list by the checked entries in order, followed by one empty
// element; Cancel leaves it as it was. Only the list in memory changes; the caller shows the
// summary again.
//
// Widgets: ListView1, cmdUp, cmdDown, cmdOK, cmdCancel. Threading: user-interface thread only.

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace zelvik {

class ListView;

class frmCustomSummary : public QDialog
{
    Q_OBJECT
public:
    // Reads and (on OK) replaces `showField`, which must outlive the dialog; `fieldList` is the
    // ";"-separated list of the fields offered.
    frmCustomSummary(QStringList &showField, const QString &fieldList, QWidget *parent = nullptr);

    ListView *ListView1 = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void Form_Load(const QString &fieldList);
    void move(int step);
    void accept() override;

    QStringList &m_showField;
};

} // namespace zelvik
