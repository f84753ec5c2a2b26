#include "store/LibraryCommands.h"

#include "files/ImportMarker.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/frmLib.h"
#include "store/myDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLibrary, "zelvik.library")

namespace zelvik {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kCreateFailed = QStringLiteral("Error occur when create library");

QString alreadyAdded(const QString &path)
{
    // The text has no closing quote.
    return QStringLiteral("You have already added '") + path;
}

// A file marked read-only (no write permission for its owner) is not forced; this holds for
// every user, root included, as rm without -f asks before such a file.
bool readOnly(const QFileInfo &info)
{
    return !info.isSymLink() && !info.permission(QFile::WriteOwner);
}

// Removes `folder` and everything below it without forcing anything: a read-only file stays,
// and so does every folder above it. Symbolic links are removed, never followed.
void removeTree(const QString &folder, QStringList &failures)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink()) {
            removeTree(path, failures);
        } else if (readOnly(entry)) {
            failures << path; // read-only: not forced
        } else if (!QFile::remove(path)) {
            failures << path;
        }
    }
    if (!QDir().rmdir(folder))
        failures << folder;
}
} // namespace

LibraryCommands::LibraryCommands(frmMain &main) : QObject(&main), m_main(main) {}

bool LibraryCommands::AddLibrary(const QString &path, const QString &rootName)
{
    LibraryRegister &libraries = m_main.libraries();
    // 1. Already open: the same file, whatever the spelling of its path.
    if (libraries.isAlreadyOpen(path)) {
        Prompts::msgBox(alreadyAdded(path));
        return false;
    }
    // 2. Missing.
    if (!QFileInfo(path).isFile()) {
        Prompts::msgBox(QStringLiteral("Sorry, can't add library '") + path + u'\'' + kCrLf +
                            QStringLiteral("it doesn't exist!") + kCrLf +
                            QStringLiteral("You can add it later :-)"),
                        MsgButtons::OK, {}, MsgIcon::Critical);
        return false;
    }
    // 3. The temporary directory beside the database.
    const QString tmpDir = path + QStringLiteral("_tmp");
    const bool madeTmpDir = !QFileInfo(tmpDir).isDir() && QDir().mkdir(tmpDir);
    // 4.-6. and 9. Open and register. A file that exists but is no library, is damaged, may not
    // be written or is locked is named with the reason and not registered; a temporary
    // directory made for it just now goes again.
    qint16 libIdx = -1;
    try {
        libIdx = libraries.add(path);
    } catch (const db::DbError &error) {
        qCInfo(lcLibrary) << "cannot open library" << path << error.message();
        if (madeTmpDir)
            QDir().rmdir(tmpDir);
        Prompts::msgBox(error.message(), MsgButtons::OK, {}, MsgIcon::Critical);
        return false;
    }
    // 7. The root takes the given name.
    if (!rootName.isEmpty())
        myDB::RenameItem(libraries.Connection(libIdx), QStringLiteral("0"), rootName);
    // 8. The branch.
    m_main.AddRootNode(libIdx);
    files::reportInterruptedImports(path);
    return true;
}

void LibraryCommands::newLibrary()
{
    frmLib dialog(&m_main);
    dialog.myType = QStringLiteral("new");
    Prompts::instance().showModal(dialog);
    const QString name = dialog.Text1->text();
    const QString path = dialog.Text2->text();
    if (name.isEmpty() || path.isEmpty())
        return;

    if (QFileInfo::exists(path)) {
        // Overwriting the file of an open library would destroy it under its connection.
        if (m_main.libraries().isAlreadyOpen(path)) {
            Prompts::msgBox(alreadyAdded(path));
            return;
        }
        if (Prompts::msgBox(path + QStringLiteral(" exists,overwrite?"), MsgButtons::YesNo, {},
                            MsgIcon::None, 2) != MsgResult::Yes)
            return;
    }

    const QString templatePath = APIStuff::instance().templatePath();
    bool copied = false;
    if (QFileInfo(templatePath).isFile()) {
        if (!QFileInfo::exists(path) || QFile::remove(path))
            copied = QFile::copy(templatePath, path);
    }
    if (!copied) {
        qCInfo(lcLibrary) << "cannot copy the template" << templatePath << "to" << path;
        Prompts::msgBox(kCreateFailed);
        return;
    }
    // The copy takes the template's permissions; the new library must be writable.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner);
    if (!AddLibrary(path, name))
        Prompts::msgBox(kCreateFailed);
}

void LibraryCommands::openLibrary()
{
    frmLib dialog(&m_main);
    dialog.myType = QStringLiteral("open");
    Prompts::instance().showModal(dialog);
    const QString name = dialog.Text1->text();
    const QString path = dialog.Text2->text();
    if (name.isEmpty() || path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        Prompts::msgBox(path + QStringLiteral("not exists"));
        return;
    }
    AddLibrary(path, name);
}

void LibraryCommands::closeLibrary()
{
    TreeView &tree = *m_main.tvTreeView;
    const TreeNode selected = tree.SelectedItem();
    if (selected.isNull())
        return;
    qint16 libIdx = -1;
    try {
        libIdx = myDB::SplitKey(selected.Key()).libIdx;
    } catch (const db::DbError &) {
        return;
    }
    LibraryRegister &libraries = m_main.libraries();
    if (!libraries.isOpen(libIdx))
        return;
    // A name being typed in the tree or the list is dropped before the question, whose window
    // would otherwise take the focus and commit it, or the library closes under it.
    m_main.cancelLabelEdits();
    const TreeNode root = tree.find(QString::number(libIdx) + QStringLiteral("ID 0"));
    const QString name = root.isNull() ? QString() : root.Text();
    const QString path = libraries.Path(libIdx);

    if (Prompts::msgBox(QStringLiteral("Do you want to close ") + name + u'?', MsgButtons::OKCancel,
                        QStringLiteral("Close Library : ") + name) != MsgResult::OK)
        return;

    // A note being edited in the summary pane is stored while its library is still open.
    m_main.storeEditedNote();
    m_main.closeRs();
    libraries.close(libIdx);
    if (!root.isNull())
        tree.Remove(root);
    m_main.FreshLV(TreeNode{});
    m_main.clearSummary();

    if (Prompts::msgBox(QStringLiteral("Do you want to remove all files from you Hard Disk too? ") +
                            u'\n' + path + u'\n' + path + QStringLiteral("_tmp"),
                        MsgButtons::YesNo, QStringLiteral("Remove Library : ") + name,
                        MsgIcon::None, 2) != MsgResult::Yes)
        return;
    const QStringList failures = removeLibraryFiles(path);
    if (!failures.isEmpty()) {
        Prompts::msgBox(
            QStringLiteral("These files could not be removed:") + u'\n' + failures.join(u'\n'),
            MsgButtons::OK, QStringLiteral("Remove Library : ") + name, MsgIcon::Warning);
    }
}

void LibraryCommands::openTemporaryDirectory()
{
    const TreeNode selected = m_main.tvTreeView->SelectedItem();
    if (selected.isNull())
        return;
    try {
        const QString path = m_main.Path(myDB::SplitKey(selected.Key()).libIdx);
        if (!path.isEmpty())
            APIStuff::instance().openPath(path + QStringLiteral("_tmp/"));
    } catch (const db::DbError &) {
        // A node without a library index opens nothing.
    }
}

QStringList LibraryCommands::removeLibraryFiles(const QString &path)
{
    QStringList failures;
    const QFileInfo file(path);
    if (file.exists() || file.isSymLink()) {
        if (readOnly(file))
            failures << path;
        else if (!QFile::remove(path))
            failures << path;
    }
    const QString tmpDir = path + QStringLiteral("_tmp");
    const QFileInfo folder(tmpDir);
    if (folder.isSymLink()) {
        if (!QFile::remove(tmpDir))
            failures << tmpDir;
    } else if (folder.isDir()) {
        removeTree(tmpDir, failures);
    }
    return failures;
}

} // namespace zelvik
