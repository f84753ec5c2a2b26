#pragma once
// UpdateCommands: "Update All" (mnuEditUpdateAll, Ctrl+U) in the Edit menu: writes the changed
// working copies of the listed file items back into their blocks through frmUpdate, shown
// modally (Prompts). An empty list does nothing; nothing is refreshed afterwards (only blocks
// and FileModifyDate change, which the list does not show as content).
//
// It receives what it uses: the library register, the list and the list's result set through an
// accessor. Threading: user-interface thread only.

#include <QObject>
#include <functional>

class QAction;
class QMenu;

namespace zelvik {

namespace db {
class Recordset;
}

class LibraryRegister;
class ListView;

class UpdateCommands : public QObject
{
    Q_OBJECT
public:
    // Everything given must outlive this object; `rs` gives the list's result set (or null).
    UpdateCommands(LibraryRegister &libraries, ListView &list, QMenu *editMenu,
                   std::function<db::Recordset *()> rs, QObject *parent);

    QAction *updateAllAction() const { return m_updateAll; }
    // "Update All": shows frmUpdate for the listed items of type "FIL" (all of one library, the
    // one the item keys name) when the list holds at least one item.
    void updateAll();

private:
    LibraryRegister &m_libraries;
    ListView &m_list;
    std::function<db::Recordset *()> m_rs;
    QAction *m_updateAll = nullptr;
};

} // namespace zelvik
