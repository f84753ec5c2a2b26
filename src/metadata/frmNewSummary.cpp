/*
 * Shows the fields of one item, or empty boxes for several, and writes them back on OK. The caller
 * sets myKey and calls Form_Load, which picks the mode and fills the window through fillOne or
 * fillSeveral. User edits and button clicks set m_changed, and OK uses it to decide whether to
 * write at all. One-item mode writes through the row held open in m_row; several-item mode passes
 * its targets to metadata::writeSeveral. Both modes report a successful write by signal before the
 * window closes.
 */
#include "metadata/frmNewSummary.h"

#include "browse/SummaryPane.h"

#include "shell/controls/Twips.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/Naming.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"

#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

Q_LOGGING_CATEGORY(lcSummaryWindow, "zelvik.metadata.summarywindow")

namespace zelvik {

using metadata::NameField;
using metadata::PathField;
using metadata::StatusField;
using metadata::SummaryFieldCount;

namespace {

// Decides which kind of box buildWidgets creates for a field and whether its text passes through
// the pane's line break conversion. Both uses must agree, so change the set only here.
bool isMultiLine(int index)
{
    return index == 0 || index == 6 || index == 8 || index == 9;
}

// The boxes from top to bottom with their heights in twips.
struct Placement
{
    int index;
    int height;
};
// Status (5) is missing because its box is hidden and only carries the number for the option
// buttons. Another visible field would need an entry here to get a place.
const Placement BoxOrder[] = {{0, 495}, {7, 495},  {1, 495},  {2, 495}, {3, 495},
                              {4, 495}, {8, 1815}, {6, 1095}, {9, 2895}};

// The index of a caption is the digit its button puts into the status, so the order of both tables
// is part of the stored data's meaning.
const QString ReadingCaptions[4] = {QStringLiteral("Not yet"), QStringLiteral("Waiting"),
                                    QStringLiteral("Overview"), QStringLiteral("Peruse")};
const QString QualityCaptions[4] = {QStringLiteral("Not good"), QStringLiteral("Normal"),
                                    QStringLiteral("good"), QStringLiteral("Important")};

QString notWritten(const QString &path)
{
    return QStringLiteral("The library '") + path +
           QStringLiteral("' has been closed; nothing was written.");
}

} // namespace

// Only builds the empty window. Nothing is read until myKey is set and Form_Load is called.
frmNewSummary::frmNewSummary(LibraryRegister &libraries, std::function<void()> storePaneEdits,
                             QWidget *parent)
    : QWidget(parent), m_libraries(libraries), m_storePaneEdits(std::move(storePaneEdits))
{
    setObjectName(QStringLiteral("frmNewSummary"));
    setWindowTitle(QStringLiteral("Summary"));
    buildWidgets();
}

// Defined here because the header only forward-declares db::Recordset, and the unique_ptr needs
// the complete type to delete it.
frmNewSummary::~frmNewSummary() = default;

void frmNewSummary::buildWidgets()
{
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmNewSummary::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewSummary::cmdCancel_Click);

    // Radio buttons exclude one another among siblings. Two parent boxes therefore keep the
    // reading and quality choices independent.
    m_readingFrame = new QGroupBox(QStringLiteral("Reading Status"), this);
    m_qualityFrame = new QGroupBox(QStringLiteral("Quality "), this);
    for (int i = 0; i < 4; ++i) {
        OptRdSt[size_t(i)] = new QRadioButton(ReadingCaptions[i], m_readingFrame);
        OptRdSt[size_t(i)]->setObjectName(QStringLiteral("OptRdSt%1").arg(i));
        // clicked, unlike toggled, is not emitted by setChecked, so ticking a button while the
        // window is filled does not rewrite the status.
        connect(OptRdSt[size_t(i)], &QRadioButton::clicked, this, [this, i] { readingClicked(i); });
        OptQuality[size_t(i)] = new QRadioButton(QualityCaptions[i], m_qualityFrame);
        OptQuality[size_t(i)]->setObjectName(QStringLiteral("OptQuality%1").arg(i));
        connect(OptQuality[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { qualityClicked(i); });
    }

    for (int i = 0; i < SummaryFieldCount; ++i) {
        Label[size_t(i)] = new QLabel(this);
        Label[size_t(i)]->setObjectName(QStringLiteral("Label%1").arg(i));
        QWidget *box = nullptr;
        if (isMultiLine(i)) {
            auto *edit = new QPlainTextEdit(this);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab moves on to the next box instead of being typed into the text.
            edit->setTabChangesFocus(true);
            // textChanged is also emitted for text set by code, so m_filling keeps the filling
            // from counting as a user's edit.
            connect(edit, &QPlainTextEdit::textChanged, this, [this] {
                if (!m_filling)
                    m_changed = true;
            });
            box = edit;
        } else {
            auto *edit = new QLineEdit(this);
            // Long values are edited whole, not cut at the line box's default length.
            edit->setMaxLength(std::numeric_limits<int>::max());
            connect(edit, &QLineEdit::textChanged, this, [this] {
                if (!m_filling)
                    m_changed = true;
            });
            box = edit;
        }
        box->setObjectName(QStringLiteral("Text%1").arg(i));
        Text[size_t(i)] = box;
    }
    QFont comments(QStringLiteral("Arial"));
    comments.setPointSize(12);
    Text[6]->setFont(comments);
    // The box stays in the arrays although it is hidden, so the loops that fill and write the
    // fields handle the status like the others.
    Text[StatusField]->hide();
    Label[StatusField]->hide();
    setReadOnly(StatusField, true);
}

QString frmNewSummary::boxText(int index) const
{
    // The boxes are of two kinds only, so one that is not a QLineEdit must be a QPlainTextEdit. A
    // third kind would break the static_cast here and in the two setters below.
    QWidget *box = Text[size_t(index)];
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    return static_cast<QPlainTextEdit *>(box)->toPlainText();
}

void frmNewSummary::setBoxText(int index, const QString &text)
{
    QWidget *box = Text[size_t(index)];
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else
        static_cast<QPlainTextEdit *>(box)->setPlainText(text);
}

void frmNewSummary::setReadOnly(int index, bool readOnly)
{
    QWidget *box = Text[size_t(index)];
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setReadOnly(readOnly);
    else
        static_cast<QPlainTextEdit *>(box)->setReadOnly(readOnly);
}

void frmNewSummary::clearButtons()
{
    // An auto-exclusive group does not let its checked button be unchecked, so exclusivity is
    // switched off while the buttons are cleared and restored afterwards.
    for (auto *group : {&OptRdSt, &OptQuality}) {
        for (QRadioButton *button : *group)
            button->setAutoExclusive(false);
        for (QRadioButton *button : *group)
            button->setChecked(false);
        for (QRadioButton *button : *group)
            button->setAutoExclusive(true);
    }
}

// ------------------------------------------------------------------ filling

bool frmNewSummary::Form_Load()
{
    // Runs before the row is read, so that the boxes show the pane's latest edits and not the
    // values from before them.
    if (m_storePaneEdits)
        m_storePaneEdits();
    // Stays set until all boxes are filled. The early steps also drop everything left from a
    // previous fill, so the window can be filled again with another key.
    m_filling = true;
    if (m_row)
        m_row->close();
    m_row.reset();
    m_targets.clear();
    m_libIdx = -1;
    m_itemId.clear();
    m_libPath.clear();
    m_wasNull.fill(false);
    m_loaded.fill(QString());
    m_shown.fill(QString());
    clearButtons();
    for (int i = 0; i < SummaryFieldCount; ++i) {
        Label[size_t(i)]->setText(QString::fromLatin1(metadata::summaryField(i).label) + u':');
        setBoxText(i, QString());
        // Undoes the locks of an earlier fill: only the status stays read-only here. fillOne then
        // locks Path, and fillSeveral locks Name.
        setReadOnly(i, i == StatusField);
    }

    // "A" gives one piece and "A;" gives two, both meaning one item. "A;B;" gives three pieces,
    // the last one empty, and so means several items.
    const QStringList pieces = myKey.split(u';');
    m_several = pieces.size() > 2;
    bool filled = true;
    if (m_several)
        fillSeveral(pieces);
    else
        filled = fillOne(pieces.value(0));
    m_filling = false;
    m_changed = false;
    return filled;
}

bool frmNewSummary::fillOne(const QString &key)
{
    try {
        const myDB::KeyParts parts = myDB::SplitKey(key);
        // Index, ID and path are kept apart from the row, because the signals and the
        // closed-library message need them when the row may already be closed.
        m_libIdx = parts.libIdx;
        m_itemId = parts.itemId;
        m_libPath = m_libraries.Path(parts.libIdx);
        db::Connection &connection = m_libraries.Connection(parts.libIdx);
        m_row = std::make_unique<db::Recordset>();
        // The row set stays open for writeOne to save through. With optimistic locking the row is
        // not locked while the user edits, only when it is updated.
        m_row->open(QStringLiteral("select * from file where ID = ") + parts.itemId, connection,
                    db::CursorType::Keyset, db::LockType::Optimistic);
        if (m_row->isEOF()) {
            m_row.reset();
            Prompts::msgBox(QStringLiteral("Err, can't find ID=") + parts.itemId);
            return false;
        }
        setReadOnly(PathField, true);
        for (int i = 0; i < SummaryFieldCount; ++i) {
            const QString column = QString::fromLatin1(metadata::summaryField(i).column);
            const QVariant value = m_row->value(column);
            // Both NULL and empty text leave the box empty, so the difference has to be remembered
            // here for writeOne.
            m_wasNull[size_t(i)] = value.isNull();
            m_loaded[size_t(i)] = value.isNull() ? QString() : value.toString().trimmed();
            setBoxText(i, isMultiLine(i) ? SummaryPane::toPaneText(m_loaded[size_t(i)])
                                         : m_loaded[size_t(i)]);
            // Read back from the box instead of copied from the value, since the control may
            // change line breaks. writeOne can then compare box text with box text.
            m_shown[size_t(i)] = boxText(i);
        }
        // The buttons stand for the digits they can show; NULL and digits above 3 select none.
        if (!m_wasNull[StatusField]) {
            // Status 127 gives reading 7, which has no button, and quality 2, which ticks "good".
            // The lower bounds matter because the remainder of a negative status can be negative.
            const qint64 status = m_row->value(QStringLiteral("status")).toLongLong();
            const qint64 reading = status % 10;
            const qint64 quality = (status / 10) % 10;
            if (reading >= 0 && reading <= 3)
                OptRdSt[size_t(reading)]->setChecked(true);
            if (quality >= 0 && quality <= 3)
                OptQuality[size_t(quality)]->setChecked(true);
        }
        return true;
    } catch (const db::DbError &error) {
        // The row set may exist although opening or reading it failed. Dropping it makes a later
        // OK report that nothing was written instead of using a half-read row.
        if (m_row)
            m_row->close();
        m_row.reset();
        Prompts::msgBox(error.description());
        return false;
    }
}

void frmNewSummary::fillSeveral(const QStringList &pieces)
{
    setReadOnly(NameField, true);
    // Stops before the last piece, which is the empty one after the closing ";". "A;B;" yields two
    // targets.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        try {
            const myDB::KeyParts parts = myDB::SplitKey(pieces.at(i));
            // The path is recorded now so that the write can tell whether the index still stands
            // for the same library.
            m_targets.append({parts.libIdx, m_libraries.Path(parts.libIdx), parts.itemId});
        } catch (const db::DbError &error) {
            // A key that cannot be resolved is logged and left out, and the remaining items can
            // still be edited.
            qCWarning(lcSummaryWindow) << "bad item key" << pieces.at(i) << error.message();
        }
    }
}

// ------------------------------------------------------------------ option buttons

void frmNewSummary::readingClicked(int digit)
{
    // The hidden box is both input and result, so clicks add up: from 0, reading button 2 gives 2,
    // and quality button 3 then gives 32.
    setBoxText(StatusField,
               QString::number(metadata::statusWithReading(boxText(StatusField), digit)));
    // Set explicitly because a click that leaves the number as it was causes no textChanged, yet
    // still counts as a change.
    m_changed = true;
}

void frmNewSummary::qualityClicked(int digit)
{
    setBoxText(StatusField,
               QString::number(metadata::statusWithQuality(boxText(StatusField), digit)));
    m_changed = true;
}

// ------------------------------------------------------------------ OK and Cancel

void frmNewSummary::cmdOK_Click()
{
    // Without a change the window closes before the pane's edits are stored or any row is touched.
    if (!m_changed) {
        closeWindow();
        return;
    }
    if (m_storePaneEdits)
        m_storePaneEdits();
    const bool written = m_several ? writeSeveral() : writeOne();
    if (!written)
        return; // the boxes and the changed flag stay for another try
    closeWindow();
}

// Puts all ten values into the open row and saves them with a single update. On failure it returns
// false with the row still open, so OK can be pressed again.
bool frmNewSummary::writeOne()
{
    if (!m_row || !m_row->isOpen()) {
        // Its library was closed: the connection closed the row with it.
        Prompts::msgBox(notWritten(m_libPath));
        return false;
    }
    try {
        for (int i = 0; i < SummaryFieldCount; ++i) {
            const QString column = QString::fromLatin1(metadata::summaryField(i).column);
            const QString shown = boxText(i);
            QString text;
            // An untouched box takes the loaded value, bypassing the conversion back from pane
            // text. Only an edited box is converted and trimmed.
            if (shown == m_shown[size_t(i)])
                text = m_loaded[size_t(i)];
            else
                text = (isMultiLine(i) ? SummaryPane::fromPaneText(shown) : shown).trimmed();
            if (i == StatusField) {
                // The status box holds a number the buttons made, or what was stored.
                m_row->setValue(column, text.isEmpty() ? QVariant() : QVariant(text.toLongLong()));
            } else if (text.isEmpty() && m_wasNull[size_t(i)]) {
                m_row->setValue(column, QVariant());
            } else {
                m_row->setValue(column, text);
            }
        }
        m_row->update();
    } catch (const db::DbError &error) {
        Prompts::msgBox(error.description());
        return false;
    }
    m_row->close();
    // Worked out the same way as in the loop above, so the signal carries exactly the name that
    // was stored.
    const QString name = boxText(NameField) == m_shown[NameField]
                             ? m_loaded[NameField]
                             : SummaryPane::fromPaneText(boxText(NameField)).trimmed();
    // Both sides are trimmed, so adding blanks only at the ends of the name is not announced as a
    // rename.
    if (name != m_loaded[NameField])
        Q_EMIT itemRenamed(m_libIdx, m_itemId, name);
    Q_EMIT libraryChanged(m_libIdx);
    return true;
}

bool frmNewSummary::writeSeveral()
{
    // An empty text means "leave this field alone" to the writer, so this mode cannot clear a
    // field. Name is passed empty because it is read-only here. Unlike in writeOne, the texts are
    // not trimmed.
    metadata::SummaryTexts texts;
    for (int i = 0; i < SummaryFieldCount; ++i)
        texts[size_t(i)] = i == NameField   ? QString()
                           : isMultiLine(i) ? SummaryPane::fromPaneText(boxText(i))
                                            : boxText(i);
    try {
        // The namespace has to be spelled out, since the member function of the same name would
        // otherwise be found first.
        metadata::writeSeveral(m_libraries, m_targets, texts);
    } catch (const db::DbError &error) {
        Prompts::msgBox(error.description());
        return false;
    }
    // The list is empty when no key could be resolved; first() must not be called then.
    if (!m_targets.isEmpty())
        Q_EMIT libraryChanged(m_targets.first().libIdx);
    return true;
}

void frmNewSummary::cmdCancel_Click()
{
    closeWindow();
}

// Common end of OK and Cancel. The row is released before closing() is emitted, so receivers of
// the signal no longer find it held.
void frmNewSummary::closeWindow()
{
    if (m_row)
        m_row->close(); // unsaved changes are dropped with it
    m_row.reset();
    Q_EMIT closing();
    // Inside an MDI area the surrounding subwindow is the real window, so that is what gets
    // closed.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// ------------------------------------------------------------------ keys and layout

void frmNewSummary::keyPressEvent(QKeyEvent *event)
{
    // Only keys that the focused child ignored arrive here. Line boxes pass Enter on, while the
    // multi-line boxes use it for a line break. The default flag of cmdOK has its effect only in a
    // QDialog, so Enter is handled by hand.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOK->click();
        return;
    case Qt::Key_Escape:
        cmdCancel->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void frmNewSummary::resizeEvent(QResizeEvent *event)
{
    // The only place that lays out the boxes. Qt delivers a resize event before the first show, so
    // the initial layout comes from here as well.
    QWidget::resizeEvent(event);
    placeBoxes();
}

// Sizes are given in twips (1440 to the inch) and converted for this widget, so the layout follows
// the screen's resolution.
void frmNewSummary::placeBoxes()
{
    const auto px = [this](int twips) { return twipsToPixelsX(twips, this); };
    const auto py = [this](int twips) { return twipsToPixelsY(twips, this); };
    const int gap = py(60);
    cmdOK->setGeometry(px(100), py(100), px(1000), py(375));
    cmdCancel->setGeometry(px(100), py(100) + py(375) + gap, px(1000), py(375));
    const int frameHeight = py(1300);
    const int frameWidth = px(1500);
    m_readingFrame->setGeometry(px(1300), py(60), frameWidth, frameHeight);
    m_qualityFrame->setGeometry(px(1300) + frameWidth + px(100), py(60), frameWidth, frameHeight);
    for (QGroupBox *frame : {m_readingFrame, m_qualityFrame}) {
        // The children are listed in the order buildWidgets created them, so digits 0 to 3 run
        // from top to bottom.
        const auto buttons = frame->findChildren<QRadioButton *>();
        for (int i = 0; i < buttons.size(); ++i)
            buttons.at(i)->setGeometry(px(100), py(250) + i * py(250), frameWidth - px(200),
                                       py(250));
    }
    // Each box 1000 twips from the left edge and as wide as the window minus 1100 twips.
    const int width = qMax(0, pixelsToTwipsX(this->width(), this) - 1100);
    // In twips, the first box starts at 60 + 1300 + 60 = 1420 and the second at 1420 + 495 + 60 =
    // 1975. A window 9000 wide gives boxes of 7900, ending 100 before the right edge; below 1100
    // the width stays 0.
    int top = py(60) + frameHeight + gap;
    for (const Placement &place : BoxOrder) {
        Label[size_t(place.index)]->setGeometry(px(60), top, px(900), py(300));
        Text[size_t(place.index)]->setGeometry(px(1000), top, px(width), py(place.height));
        top += py(place.height) + gap;
    }
}

} // namespace zelvik
