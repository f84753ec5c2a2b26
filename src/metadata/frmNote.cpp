/*
 * Keeps one database row open behind a plain text editor and writes the text back on request.
 * Form_Load reads the row named by myKey into RTB, typing raises m_changed, and save puts the
 * whole text into that same row and clears the flag. The close button, the program's exit and the
 * title bar all end in closeEvent, where m_closing tells whether unsaved changes have already been
 * dealt with. myKey must be set before Form_Load runs, since the row, the caption and the library
 * path are found through it.
 */
#include "metadata/frmNote.h"

#include "browse/SummaryPane.h"
#include "shell/controls/Twips.h"
#include "shell/services/Prompts.h"
#include "shell/services/Val.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>

namespace zelvik {

frmNote::frmNote(LibraryRegister &libraries, const QString &iFont,
                 std::function<void()> storePaneEdits, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_libraries(libraries), m_iFont(iFont), m_storePaneEdits(std::move(storePaneEdits))
{
    setObjectName(QStringLiteral("frmNote"));
    // An accepted close() also deletes the editor, so an owner must not keep using its pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    QAction *saveButton = Toolbar1->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                              QStringLiteral("save"));
    saveButton->setObjectName(QStringLiteral("save"));
    Toolbar1->addSeparator();
    Toolbar1->addSeparator();
    QAction *closeButton = Toolbar1->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                               QStringLiteral("close"));
    closeButton->setObjectName(QStringLiteral("close"));
    connect(saveButton, &QAction::triggered, this, [this] { save(); });
    connect(closeButton, &QAction::triggered, this, &frmNote::closeClicked);

    RTB = new QPlainTextEdit(this);
    RTB->setObjectName(QStringLiteral("RTB"));
    RTB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // setPlainText in Form_Load raises textChanged as well; m_loading keeps that from counting as
    // an edit by the user.
    connect(RTB, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
}

frmNote::~frmNote()
{
    closeRow();
}

void frmNote::closeRow()
{
    // m_row is null after the first call, so Form_Load's error paths, closeEvent and the
    // destructor can each call this without closing a row twice.
    if (m_row)
        m_row->close();
    m_row.reset();
}

bool frmNote::Form_Load()
{
    m_loading = true;
    // Runs on each way out, early returns included; a failed load would otherwise leave m_loading
    // set and later typing would go unnoticed.
    const auto done = qScopeGuard([this] {
        m_loading = false;
        m_changed = false;
    });
    try {
        // Edits of this note still pending in the summary pane are stored first, so the editor
        // starts from them.
        if (m_storePaneEdits)
            m_storePaneEdits();
        const myDB::KeyParts parts = myDB::SplitKey(myKey);
        m_libIdx = parts.libIdx;
        m_itemId = parts.itemId;
        m_libPath = m_libraries.Path(parts.libIdx);
        m_row = std::make_unique<db::Recordset>();
        m_row->open(QStringLiteral("select * from file where ID = ") + parts.itemId,
                    m_libraries.Connection(parts.libIdx), db::CursorType::Keyset,
                    db::LockType::Optimistic);
        if (m_row->isEOF()) {
            closeRow();
            Prompts::msgBox(QStringLiteral("Err, can't find ID=") + parts.itemId);
            return false;
        }
        setWindowTitle(m_row->value(QStringLiteral("name")).toString().trimmed());
        RTB->setPlainText(
            SummaryPane::toPaneText(m_row->value(QStringLiteral("comments")).toString().trimmed()));
    } catch (const db::DbError &error) {
        closeRow();
        Prompts::msgBox(error.message());
        return false;
    }
    // The string is split at semicolons: "Serif;9;True;" gives the family Serif, 9 points, bold.
    // value() yields an empty string for an absent part, so "Serif" alone sets the family and
    // turns bold off.
    if (!m_iFont.isEmpty()) {
        const QStringList parts = m_iFont.split(u';');
        QFont font = RTB->font();
        if (!parts.value(0).isEmpty())
            font.setFamily(parts.value(0));
        const double size = Val(parts.value(1));
        if (size > 0)
            font.setPointSizeF(size);
        font.setBold(parts.value(2).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
        RTB->setFont(font);
    }
    return true;
}

bool frmNote::save()
{
    if (!m_row || !m_row->isOpen()) {
        // The connection closed the row with its library.
        Prompts::msgBox(QStringLiteral("The library '") + m_libPath +
                        QStringLiteral("' has been closed; the note was not saved."));
        return false;
    }
    try {
        // Inside the try, so a database error from the pane's edits ends the save before the
        // editor's text is put into the row.
        if (m_storePaneEdits)
            m_storePaneEdits();
        m_row->setValue(QStringLiteral("comments"), SummaryPane::fromPaneText(RTB->toPlainText()));
        m_row->update();
    } catch (const db::DbError &error) {
        // Drops the value that was set but not stored, so a later attempt starts from a row with
        // no pending edit.
        m_row->cancelUpdate();
        Prompts::msgBox(error.message());
        return false;
    }
    // Cleared before the signal, so a slot that asks changed() already sees the saved state.
    m_changed = false;
    Q_EMIT saved(m_libIdx);
    return true;
}

// canStay decides the buttons and also what a failed save means: Stay keeps the editor and its
// text, while Discard tells a caller that closes regardless that the text was not stored.
frmNote::Answer frmNote::askToSave(bool canStay)
{
    const MsgResult answer = Prompts::msgBox(QStringLiteral("Save changes?"),
                                             canStay ? MsgButtons::YesNoCancel : MsgButtons::YesNo,
                                             QStringLiteral("Save"));
    if (answer == MsgResult::Cancel)
        return Answer::Stay;
    if (answer == MsgResult::No)
        return Answer::Discard;
    if (!save())
        return canStay ? Answer::Stay : Answer::Discard;
    return Answer::Saved;
}

void frmNote::closeClicked()
{
    if (m_changed) {
        hide();
        if (askToSave(true) == Answer::Stay) {
            show();
            return;
        }
    }
    // Set before close(), which runs closeEvent at once. After the answer No, m_changed is still
    // true and the question would come a second time.
    m_closing = true;
    close();
}

void frmNote::closeForExit()
{
    if (m_changed)
        askToSave(false);
    m_closing = true;
    close();
}

void frmNote::closeEvent(QCloseEvent *event)
{
    // From the title bar (or the desktop): unsaved changes are not dropped without asking.
    if (!m_closing && m_changed && askToSave(true) == Answer::Stay) {
        // Ignoring the event keeps the window open and so also prevents the deletion that a close
        // brings.
        event->ignore();
        return;
    }
    closeRow();
    event->accept();
}

void frmNote::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int top = Toolbar1->sizeHint().height();
    Toolbar1->setGeometry(0, 0, width(), top);
    // The editor gets what the toolbar leaves, less a margin of 150 twips at the right and 400 at
    // the bottom.
    const int width = this->width() - twipsToPixelsX(150, this);
    const int height = this->height() - top - twipsToPixelsY(400, this);
    RTB->move(0, top);
    // Width and height are applied separately and only while positive, so a window smaller than
    // the margins leaves the editor at its last usable size.
    if (width > 0)
        RTB->resize(width, RTB->height());
    if (height > 0)
        RTB->resize(RTB->width(), height);
}

} // namespace zelvik
