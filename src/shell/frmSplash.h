#pragma once
// frmSplash: the splash window shown while the main window loads (and later the About window):
// a fixed-size frameless window, centred on the screen, not in the task bar, with the product
// name, the platform line, the version and three lines of text in yellow on a picture. A click
// anywhere closes it. Threading: user-interface thread only.

#include <QWidget>

class QLabel;

namespace zelvik {

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // "Version " + major + "." + minor + "." + revision of the program's version.
    static QString versionText();

    QLabel *lblProductName = nullptr;
    QLabel *lblPlatform = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblLine1 = nullptr;
    QLabel *lblLine2 = nullptr;
    QLabel *lblLine3 = nullptr;

    // Shows the window centred on the primary screen and paints it at once.
    void showAndPaint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace zelvik
