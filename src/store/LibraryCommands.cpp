#include "store/LibraryCommands.h"

#include "files/ImportLeftovers.h"
#include "files/ImportMarker.h"
#include "shell/controls/TreeView.h"
#include "shell/frmMain.h"
#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/Connection.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/frmLib.h"
#include "store/myDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <sqlite3.h>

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

// Whether the library has a file item, which names a stored copy in the temporary directory.
// When that cannot be read, it is taken to have one (the warning is the safe side).
bool namesStoredCopies(db::Connection &connection)
{
    try {
        db::Recordset rs;
        rs.open(QStringLiteral("select top 1 ID from file where type = 'FIL'"), connection,
                db::CursorType::ForwardOnly, db::LockType::ReadOnly);
        return !rs.isEOF();
    } catch (const db::DbError &error) {
        qCInfo(lcLibrary) << "cannot look for file items" << error.message();
        return true;
    }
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
    // 2. Missing. A folder exists: the opening below says that it is a folder.
    const QFileInfo info(path);
    if (!info.isFile() && !info.isDir()) {
        Prompts::msgBox(QStringLiteral("Sorry, can't add library '") + path + u'\'' + kCrLf +
                            QStringLiteral("it doesn't exist!") + kCrLf +
                            QStringLiteral("You can add it later :-)"),
                        MsgButtons::OK, {}, MsgIcon::Critical);
        return false;
    }
    // 4.-6. and 9. Open and register. A file that exists but is no library, is damaged, may not
    // be written or is locked is named with the reason and not registered.
    qint16 libIdx = -1;
    try {
        libIdx = libraries.add(path);
    } catch (const db::DbError &error) {
        qCInfo(lcLibrary) << "cannot open library" << path << error.message();
        Prompts::msgBox(error.message(), MsgButtons::OK, {}, MsgIcon::Critical);
        return false;
    }
    // 3. The temporary directory beside the database. Something else in its place (a file, a
    // link to nothing) would fail every import and every stored copy: refused.
    const QString tmpDir = myDB::TempDir(path);
    const QFileInfo tmp(tmpDir);
    if ((tmp.exists() || tmp.isSymLink()) && !tmp.isDir()) {
        qCInfo(lcLibrary) << "temporary directory is not a folder" << tmpDir;
        libraries.withdraw(libIdx);
        Prompts::msgBox(QStringLiteral("Cannot open the library '%1': its temporary directory "
                                       "'%2' is not a folder.")
                            .arg(path, tmpDir),
                        MsgButtons::OK, {}, MsgIcon::Critical);
        return false;
    }
    const bool tmpMissing = !tmp.exists();
    const bool madeTmpDir = tmpMissing && QDir().mkdir(tmpDir);
    // 7. The root takes the given name.
    if (!rootName.isEmpty())
        myDB::RenameItem(libraries.Connection(libIdx), QStringLiteral("0"), rootName);
    // 8. The branch. A library whose content cannot be read (a damaged page, a lock taken since
    // the open check) or that has no root to show would stay registered without a node, which
    // nothing could close: it is refused as a damaged open is.
    std::optional<db::DbError> failure;
    if (!m_main.AddRootNode(libIdx, &failure)) {
        db::Connection &connection = libraries.Connection(libIdx);
        const db::DbError error = connection.openFailure(failure.value_or(
            db::DbError(QString::fromLatin1(db::ErrorSource::Connection),
                        QStringLiteral("it has no library root to show"), SQLITE_CORRUPT)));
        qCInfo(lcLibrary) << "cannot show library" << path << error.message();
        libraries.withdraw(libIdx);
        if (madeTmpDir)
            QDir().rmdir(tmpDir);
        Prompts::msgBox(error.message(), MsgButtons::OK, {}, MsgIcon::Critical);
        return false;
    }
    // Stored copies live only in the temporary directory: when it was missing, every file item
    // of the library has lost its copy, which the user should hear now and not one file at a
    // time.
    if (tmpMissing && namesStoredCopies(libraries.Connection(libIdx))) {
        Prompts::msgBox(
            QStringLiteral("The temporary directory '%1' of the library '%2' is missing.")
                    .arg(tmpDir, path) +
                kCrLf +
                QStringLiteral("The stored copies of the library's files were kept there; they "
                               "cannot be opened until the folder is put back.") +
                kCrLf +
                (madeTmpDir ? QStringLiteral("An empty folder was made in its place.")
                            : QStringLiteral("An empty folder could not be made in its place.")),
            MsgButtons::OK, {}, MsgIcon::Warning);
    }
    // An import that a crash ended left its marker: say what it did not keep, and remove the
    // copies of the batch it did not commit.
    files::removeImportLeftovers(libraries.Connection(libIdx), path);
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
    const TreeNode root = tree.find(myDB::NodeKey(libIdx, myDB::RootId));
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
                            u'\n' + path + u'\n' + myDB::TempDir(path),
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
            APIStuff::instance().openPathOrWarn(myDB::TempDir(path) + u'/');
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
    const QString tmpDir = myDB::TempDir(path);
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
