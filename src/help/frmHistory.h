#pragma once
// frmHistory: the update history window (caption "Update History"), modeless. One read-only
// multi-line box `Text1` with a vertical scroll bar holds the program's update history, one
// entry per line, each line followed by a line break. The box fills the window's top left
// corner, 100 twips narrower and 500 twips lower than the window. Threading: user-interface
// thread only.

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace zelvik {

class frmHistory : public QWidget
{
    Q_OBJECT
public:
    explicit frmHistory(QWidget *parent = nullptr);

    // The history's lines, oldest first.
    static QStringList historyLines();

    QPlainTextEdit *Text1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace zelvik
