#pragma once
// MainFrame: the program's top-level window. Its central area is a multiple-document area that
// holds frmMain as a maximised child window without a title bar or system menu; its menu bar
// shows frmMain's menu bar menus (mnuFile, mnuEdit, mnuView, mnuTools, mnuHelp). A menu bar entry
// is shown only while its menu has a visible entry.
//
// Lifecycle: the constructor creates frmMain (not yet loaded). The first showing puts the tray
// icon up (through APIStuff: the frame's icon, tip "Zelvik manage your files", the menu
// popmnu_im). Closing the frame (the window's close button, the desktop's close request, "&Close"
// of the File menu, or "Exit" of popmnu_im) runs frmMain's unload once (frmMain guards against a
// second run), closes the importer, removes the tray icon, emits unloaded() and closes.
// Destroying the frame destroys frmMain and the importer without an unload.
//
// Tray: while the icon is shown, minimising the frame hides it (only the icon remains) and a
// left click on the icon restores it to LastState (or minimises, and so hides, a frame that is
// not minimised). Where the desktop has no tray, minimising does not hide the frame, and a frame
// hidden by "Show/Hide Zelvik" is shown again when the importer closes: some window of the
// program always stays within reach. The frame is never narrower than 3000 twips.
// Threading: user-interface thread only.

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace zelvik {

class frmMain;
class frmImport;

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

    // The state a restore from the tray returns to: 0 normal or 2 maximised, never minimised.
    qint16 LastState = 0;
    // The tray menu (a pop-up only): "Show/Hide Importer", "Show/Hide Zelvik", a separator,
    // "Exit".
    QMenu *popmnu_im = nullptr;
    // Whether the tray icon is shown (false where the desktop has no tray).
    bool hasTrayIcon() const { return m_trayShown; }
    // The importer while it is open, else null.
    frmImport *importer() const;

    // "Show/Hide Importer" (tray menu, File menu, View menu with Ctrl+H): closes the importer
    // when it is open, otherwise opens it at the screen's top right corner.
    void toggleImporter();
    // "Show/Hide Zelvik": hides a visible frame (its window state stays); shows a hidden one,
    // normal when it was minimised.
    void toggleFrame();
    // A left click on the tray icon, a double-click on the importer: a minimised frame is
    // restored to LastState, shown and focused; any other is minimised (a hidden frame only
    // becomes minimised and stays hidden).
    void restoreOrMinimise();

Q_SIGNALS:
    // The frame has unloaded (frmMain's unload has run): the program is to end.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addMenu(QMenu *menu);
    static void updateMenuEntry(QMenu *menu);
    void buildTrayMenu();
    void installTrayIcon();
    void removeTrayIcon();
    void importerClosed();

    QMdiArea *m_mdi = nullptr;
    QMdiSubWindow *m_child = nullptr;
    frmMain *m_main = nullptr;
    QString m_tag;
    QPointer<frmImport> m_importer;
    bool m_trayShown = false;
    bool m_loaded = false;
    bool m_closing = false;
};

} // namespace zelvik
