#pragma once
// MainFrame: the program's top-level window. Its central area is a multiple-document area that
// holds frmMain as a maximised child window without a title bar or system menu; its menu bar
// shows frmMain's menu bar menus (mnuFile, mnuEdit, mnuView, mnuTools, mnuHelp). A menu bar entry
// is shown only while its menu has a visible entry.
//
// Lifecycle: the constructor creates frmMain (not yet loaded). Closing the frame (the window's
// close button, the desktop's close request, or "&Close" of the File menu) runs frmMain's
// unload once (frmMain guards against a second run) and then closes. Destroying the frame
// destroys frmMain without an unload.
// Threading: user-interface thread only.

#include <QMainWindow>
#include <QRect>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace zelvik {

class frmMain;

class MainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainFrame(QWidget *parent = nullptr);
    ~MainFrame() override;

    frmMain &main() const { return *m_main; }

    // The title text kept by the "Beauty" command; Form_Load sets caption and tag from the
    // setting "beauty", Form_Unload writes the tag back.
    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // frmMain's position and size inside the frame's child area, in pixels.
    QRect mainGeometry() const;

    QMdiArea *mdiArea() const { return m_mdi; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addMenu(QMenu *menu);
    static void updateMenuEntry(QMenu *menu);

    QMdiArea *m_mdi = nullptr;
    QMdiSubWindow *m_child = nullptr;
    frmMain *m_main = nullptr;
    QString m_tag;
};

} // namespace zelvik
