#pragma once
// frmSelGp: the collection picker. It shows the collections of every open library as a tree
// built from the main window's tree alone (no database read, so it opens at once however large
// the libraries are): one node per library root and, below each, every node whose tag is exactly
// "GRO", recursively, each a copy of the main tree's node (key, text, tag, images). The recycle
// bin and everything below it, and saved queries, are not offered; nor are the nodes named in
// MaskKeys, with their branches.
//
// Use: create it, set MaskKeys, call Form_Load(), show it modally through Prompts::showModal,
// read myKey (empty: cancelled) and GpName, discard it.
//   "OK"      myKey = the selected node's key, GpName = its full path (root text down to it,
//             joined by "\"); hides the picker. Nothing while no node is selected.
//   "Cancel"  myKey = ""; hides the picker (also Escape).
//   "New"     on a selected node: a collection "New Collection" under it (myDB::NewItem), added
//             to the main tree and to the picker, selected, in label-edit mode. Both stay when
//             the picker is then cancelled.
//   label edit (a click on the selected node's label): an empty name is refused with "Name
//             can't be empty!"; otherwise myDB::RenameItem and the main tree's node takes the
//             name too.
// Title "Form1"; a fixed tool window, centred, kept above the other windows.
// Threading: user-interface thread only.

#include <QDialog>
#include <QString>

class QPushButton;

namespace zelvik {

class LibraryRegister;
class TreeNode;
class TreeView;

class frmSelGp : public QDialog
{
    Q_OBJECT
public:
    // `mainTree`: the main window's tree (read when loading, given the nodes "New" makes);
    // `libraries`: for "New" and renaming. Both must outlive the picker.
    frmSelGp(TreeView &mainTree, LibraryRegister &libraries, QWidget *parent = nullptr);
    ~frmSelGp() override;

    // Node keys not to offer, each followed by ";". Set before Form_Load().
    QString MaskKeys;
    // The result: the chosen node's key, or empty when cancelled.
    QString myKey;
    // The chosen node's full path.
    QString GpName;

    TreeView *tv = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Builds the tree from the main tree (once; showing the picker loads it if needed) and
    // selects the picker's node of the main tree's selected node's parent, when offered.
    void Form_Load();

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdNew_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void copyBranch(const TreeNode &from, const QString &toKey);
    void afterLabelEdit(const TreeNode &node, const QString &newString, bool &cancel);

    TreeView &m_mainTree;
    LibraryRegister &m_libraries;
    bool m_loaded = false;
};

} // namespace zelvik
