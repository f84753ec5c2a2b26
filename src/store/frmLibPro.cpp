/*
 * Shows the facts of one library file and starts its compaction or restore. Showing the dialog
 * runs loadLibrary(), which fills the rows and stores the path. The two long commands share one
 * course: note the path, run compactdb under a wait cursor with a callback that emits
 * releaseLibrary, pass the result to afterReconnect() so the views are renewed, and only then
 * report to the user. databasePath() supplies the path throughout and falls back on the stored one
 * when the register has none.
 */
#include "store/frmLibPro.h"

#include "shell/services/APIStuff.h"
#include "shell/services/Prompts.h"
#include "store/LibraryMaintenance.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace zelvik {

namespace {

// The wait cursor while a command works; the default one again however it ends.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one set elsewhere.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QPushButton *makeButton(QWidget *owner, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps the focus from making a button the default, so Enter stays with the one chosen by
    // setDefault().
    button->setAutoDefault(false);
    return button;
}

// Builds one message from up to two failures. If the work failed and the library could not be
// reopened, both reasons appear, one below the other; if only the reopening failed, the text
// starts with that part.
void reportOutcome(const compactdb::Outcome &outcome, const QString &success,
                   const QString &failure, const QString &path)
{
    if (outcome.succeeded()) {
        Prompts::msgBox(success);
        return;
    }
    QString text;
    if (outcome.failure) {
        text = failure + u'\n' + outcome.failure->description() + u'\n' +
               QStringLiteral("The library keeps all its items.");
    }
    if (outcome.reopenFailure) {
        if (!text.isEmpty())
            text += u'\n';
        text += QStringLiteral("The library '%1' could not be opened again and has been closed; "
                               "its files are left on disk.")
                    .arg(path) +
                u'\n' + outcome.reopenFailure->description();
    }
    Prompts::msgBox(text, MsgButtons::OK, {}, MsgIcon::Warning);
}

} // namespace

frmLibPro::frmLibPro(LibraryRegister &libraries, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_libraries(libraries)
{
    setObjectName(QStringLiteral("frmLibPro"));
    setModal(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    setFont(font);

    auto *grid = new QGridLayout(this);
    // Adds a caption and an empty value label as one row and returns the value label, which
    // loadLibrary() fills later.
    const auto addRow = [this, grid](int row, const QString &caption, const char *name) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        auto *value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 1);
        return value;
    };
    lblName = addRow(0, QStringLiteral("DB name:"), "lblName");
    lblSize = addRow(1, QStringLiteral("DB size:"), "lblSize");
    lblDate = addRow(2, QStringLiteral("Modified Date:"), "lblDate");
    lblTemp = addRow(3, QStringLiteral("Temporary Dir :"), "lblTemp");
    lblBackup = addRow(4, QStringLiteral("Backup:"), "lblBackup");
    grid->setColumnStretch(1, 1);

    cmdExit = makeButton(this, "cmdExit", QStringLiteral("Exit"));
    // Enter therefore leaves the dialog and does not start "Compact" or "Restore" by accident.
    cmdExit->setDefault(true);
    cmdProperty = makeButton(this, "cmdProperty", QStringLiteral("Property"));
    cmdCompact = makeButton(this, "cmdCompact", QStringLiteral("Compact"));
    cmdRestore = makeButton(this, "cmdRestore", QStringLiteral("Restore"));
    cmdOpenTemp = makeButton(this, "cmdOpenTemp", QStringLiteral("Open Temp"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {cmdExit, cmdProperty, cmdCompact, cmdRestore, cmdOpenTemp})
        buttons->addWidget(button);
    grid->addLayout(buttons, 5, 0, 1, 2);

    // Escape and the window's close button reach reject() too.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdProperty, &QPushButton::clicked, this, &frmLibPro::cmdProperty_Click);
    connect(cmdCompact, &QPushButton::clicked, this, &frmLibPro::cmdCompact_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmLibPro::cmdRestore_Click);
    connect(cmdOpenTemp, &QPushButton::clicked, this, &frmLibPro::cmdOpenTemp_Click);
}

void frmLibPro::showEvent(QShowEvent *event)
{
    // Done before the base class handles the event, so the rows and the fixed size are settled
    // first.
    loadLibrary();
    QDialog::showEvent(event);
}

QString frmLibPro::databasePath() const
{
    // An empty path means the register no longer holds this library; the last path shown is then
    // used, so the rows and messages still name a file.
    const QString registered = m_libraries.Path(LibIdx);
    return registered.isEmpty() ? m_path : registered;
}

void frmLibPro::loadLibrary()
{
    // When the library is closed this assigns m_path to itself, which keeps the old path.
    m_path = databasePath();
    const QFileInfo file(m_path);
    setWindowTitle(m_path);
    lblName->setText(m_path);
    showSize();
    lblDate->setText(file.exists()
                         ? QLocale::system().toString(file.lastModified(), QLocale::ShortFormat)
                         : QString());
    lblTemp->setText(myDB::TempDir(m_path));
    const QString backup = compactdb::backupPath(m_path);
    // isFile() also turns down a directory that happens to have the backup's name.
    lblBackup->setText(QFileInfo(backup).isFile() ? backup : QStringLiteral("No backup yet"));
    // A fixed border, wide enough for the path shown.
    setFixedSize(sizeHint().expandedTo(QSize(485, 220)));
}

void frmLibPro::showSize()
{
    QFileInfo file(databasePath());
    // QFileInfo caches what it reads; refresh() makes sure the size comes from the disk. A missing
    // file is shown with size 0.
    file.refresh();
    lblSize->setText(compactdb::sizeText(file.exists() ? file.size() : 0));
}

void frmLibPro::afterReconnect(bool reconnected)
{
    // Comes before the early return, since the size is worth reading again whatever the outcome.
    showSize();
    if (!reconnected)
        return;
    // The branch is rebuilt (or, for a library that could not be opened again, removed) and the
    // list filled anew from the new connection.
    Q_EMIT treeChanged(LibIdx);
    Q_EMIT libraryChanged(LibIdx);
}

void frmLibPro::cmdProperty_Click()
{
    bool shown = false;
    {
        // The inner block ends the wait cursor before the message box opens; the same pattern is
        // used in the two commands below.
        WaitCursor wait;
        shown = APIStuff::instance().showProperties(databasePath());
    }
    if (!shown)
        Prompts::msgBox(QStringLiteral("Error"));
}

void frmLibPro::cmdCompact_Click()
{
    // Taken before the work starts, because the library may be closed by the end and the message
    // must still name it.
    const QString path = databasePath();
    compactdb::Outcome outcome;
    {
        WaitCursor wait;
        // The scratch file is placed in the temporary folder that APIStuff gives. The callback
        // lets listeners let go of the library at the moment compactdb asks for it.
        outcome = compactdb::compactLibrary(
            m_libraries, LibIdx, compactdb::scratchPath(APIStuff::instance().tempFolder()),
            [this] { Q_EMIT releaseLibrary(LibIdx); }, m_faults);
    }
    // Signals go out before the report, so the tree and list are already renewed while the message
    // box waits for an answer.
    afterReconnect(outcome.reconnected);
    reportOutcome(outcome, QStringLiteral("Compact finished!"),
                  QStringLiteral("The library could not be compacted:"), path);
}

void frmLibPro::cmdRestore_Click()
{
    const QString path = databasePath();
    // Checked before compactdb is called, so without a backup the connection stays open and no
    // signal is sent.
    if (!QFileInfo(compactdb::backupPath(path)).isFile()) {
        Prompts::msgBox(QStringLiteral("No backup.mbd to restore"));
        return;
    }
    compactdb::Outcome outcome;
    {
        WaitCursor wait;
        // Unlike compaction this needs no scratch path; the release callback and the handling of
        // the outcome are the same.
        outcome = compactdb::restoreLibrary(
            m_libraries, LibIdx, [this] { Q_EMIT releaseLibrary(LibIdx); }, m_faults);
    }
    afterReconnect(outcome.reconnected);
    reportOutcome(outcome, QStringLiteral("Restore successfully!"),
                  QStringLiteral("The backup could not be restored:"), path);
}

void frmLibPro::cmdOpenTemp_Click()
{
    APIStuff::instance().openPathOrWarn(myDB::TempDir(databasePath()) + u'/');
}

} // namespace zelvik
