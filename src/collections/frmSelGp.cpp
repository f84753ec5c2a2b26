/*
 * Copies part of another tree into a small dialog, where the user picks a collection or first
 * creates and renames one. A copied node keeps its key, so one key finds the node in both trees
 * and, split by myDB::SplitKey, gives the library index and item ID for the database. Creating and
 * renaming go to the database first and change the trees only when that call did not throw. The
 * copy is made once, by Form_Load or by the first show, whichever comes first.
 */
#include "collections/frmSelGp.h"

#include "shell/controls/ControlError.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/myDB.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPicker, "zelvik.collections.picker")

namespace zelvik {

namespace {

const QString GroupTag = QStringLiteral("GRO");

} // namespace

frmSelGp::frmSelGp(TreeView &mainTree, LibraryRegister &libraries, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_mainTree(mainTree), m_libraries(libraries)
{
    setObjectName(QStringLiteral("frmSelGp"));
    setWindowTitle(QStringLiteral("Form1"));

    tv = new TreeView(this);
    tv->setObjectName(QStringLiteral("tv"));
    // Copied nodes carry the main tree's image names, so the picker needs the same image list to
    // draw them.
    tv->setImageList(mainTree.imageList()); // imgsmall: "lib", "vclosed", ...
    tv->setSorted(true);
    tv->setLineStyle(1);
    tv->setLabelEdit(LabelEditMode::Automatic);
    // The handler gets cancel by reference, so it can veto the edit and keep the old label.
    tv->setAfterLabelEdit([this](TreeNode node, const QString &text, bool &cancel) {
        afterLabelEdit(node, text, cancel);
    });

    cmdNew = new QPushButton(QStringLiteral("New"), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Buttons in a QDialog are autoDefault unless told otherwise, and the focused one would take
    // Enter. Switching this off here and for Cancel leaves Enter to OK.
    cmdNew->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdNew);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tv);
    layout->addLayout(buttons);
    setFixedSize(360, 420);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));

    connect(cmdOK, &QPushButton::clicked, this, &frmSelGp::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelGp::cmdCancel_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmSelGp::cmdNew_Click);
}

frmSelGp::~frmSelGp() = default;

void frmSelGp::showEvent(QShowEvent *event)
{
    Form_Load();
    QDialog::showEvent(event);
}

void frmSelGp::copyBranch(const TreeNode &from, const QString &toKey)
{
    // Each copy becomes the parent for its own children: with root > A > B, A is added under the
    // root's key, then the recursive call adds B under A's key.
    for (TreeNode child = from.Child(); !child.isNull(); child = child.Next()) {
        if (child.Tag() != GroupTag)
            continue; // the recycle bin, saved queries: skipped with all below them
        TreeNode copy = tv->Add(toKey, TreeRelation::Child, child.Key(), child.Text(),
                                child.Image(), child.SelectedImage());
        copy.setTag(GroupTag);
        if (child.Children() > 0)
            copyBranch(child, copy.Key());
    }
}

void frmSelGp::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the copying starts, so a failed load is not repeated; a second run would add the
    // same keys again.
    m_loaded = true;
    try {
        TreeView::UpdateGuard batch(*tv);
        for (const TreeNode &root : m_mainTree.roots()) {
            TreeNode copy = tv->Add({}, TreeRelation::Last, root.Key(), root.Text(), root.Image(),
                                    root.SelectedImage());
            // Roots are taken whatever their tag and keep it; the GroupTag test applies only to
            // nodes below them.
            copy.setTag(root.Tag());
            copyBranch(root, copy.Key());
        }
        QStringList masked = MaskKeys.split(QLatin1Char(';'));
        // Every key ends in ";", so "a;b;" splits into "a", "b" and an empty last part, which is
        // dropped here. An empty MaskKeys also splits into one empty part, so the list is never
        // empty at this call. A last key without its ";" would be lost.
        masked.removeLast();
        for (const QString &key : std::as_const(masked)) {
            // A masked key can be absent because its node was not copied or went with a masked
            // ancestor.
            if (tv->contains(key))
                tv->Remove(key);
        }
    } catch (const ControlError &e) {
        // The failure is only logged; the picker still opens with the nodes copied so far.
        qCWarning(lcPicker) << "cannot copy the tree:" << e.what();
    }
    const TreeNode selected = m_mainTree.SelectedItem();
    const TreeNode parent = selected.isNull() ? TreeNode() : selected.Parent();
    if (!parent.isNull()) {
        // The parent may have been filtered out or masked; then nothing is preselected.
        const TreeNode offered = tv->find(parent.Key());
        if (!offered.isNull()) {
            tv->setSelectedItem(offered);
            offered.EnsureVisible();
        }
    }
}

void frmSelGp::cmdOK_Click()
{
    const TreeNode node = tv->SelectedItem();
    if (node.isNull())
        return; // nothing chosen yet: the picker stays
    myKey = node.Key();
    GpName = node.FullPath();
    done(QDialog::Accepted); // hides it; the command reads the result and discards it
}

void frmSelGp::cmdCancel_Click()
{
    // GpName is left as it was, so a caller must test myKey before using it. done() does not pass
    // through reject(), hence the separate clearing here.
    myKey.clear();
    done(QDialog::Rejected);
}

// QDialog sends both Escape and the window's close button here, so these count as a cancel too.
void frmSelGp::reject()
{
    myKey.clear();
    QDialog::reject();
}

void frmSelGp::cmdNew_Click()
{
    const TreeNode selected = tv->SelectedItem();
    if (selected.isNull() || selected.Tag() != GroupTag)
        return;
    try {
        const myDB::KeyParts parts = myDB::SplitKey(selected.Key());
        const QString id = myDB::NewItem(m_libraries, parts.libIdx, parts.itemId,
                                         QStringLiteral("New Collection"), GroupTag, {});
        if (id.isEmpty())
            return;
        const QString key = myDB::NodeKey(parts.libIdx, id);
        const QString image = myDB::IconKey(GroupTag);
        // The picker holds a copy, so the parent may have left the main tree since; the new node
        // then goes into the picker only.
        if (m_mainTree.contains(selected.Key())) {
            TreeNode inMain = m_mainTree.Add(selected.Key(), TreeRelation::Child, key,
                                             QStringLiteral("New Collection"), image);
            inMain.setTag(GroupTag);
        }
        TreeNode node = tv->Add(selected.Key(), TreeRelation::Child, key,
                                QStringLiteral("New Collection"), image);
        node.setTag(GroupTag);
        tv->setSelectedItem(node);
        node.EnsureVisible();
        // The collection is already stored under its initial name, so abandoning this edit leaves
        // it as "New Collection". A typed name arrives in afterLabelEdit.
        tv->StartLabelEdit();
    } catch (const std::exception &e) { // DbError (the item was not stored), ControlError
        Prompts::msgBox(QString::fromUtf8(e.what()));
    }
}

void frmSelGp::afterLabelEdit(const TreeNode &node, const QString &newString, bool &cancel)
{
    if (newString.isEmpty()) {
        Prompts::msgBox(QStringLiteral("Name can't be empty!"));
        cancel = true;
        return;
    }
    // The rename in the database comes first: if it throws, the main tree is not touched and
    // cancel puts the old label back in the picker.
    try {
        const myDB::KeyParts parts = myDB::SplitKey(node.Key());
        myDB::RenameItem(m_libraries, parts.libIdx, parts.itemId, newString);
        const TreeNode inMain = m_mainTree.find(node.Key());
        if (!inMain.isNull())
            inMain.setText(newString);
    } catch (const std::exception &e) {
        Prompts::msgBox(QString::fromUtf8(e.what()));
        cancel = true;
    }
}

} // namespace zelvik
