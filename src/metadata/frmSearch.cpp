/*
 * Turns the choices of a modal form into a WHERE condition and opens the main window's result set
 * on it. cmdSearch_Click works in a fixed order: it checks the two numbers, settles which library
 * and collection to search, replaces the shared result set, then gathers the criteria and hands
 * the condition to runQuery. The context's accessors are called at the time of use, so the dialog
 * follows the library and the tree selection of that moment. selKey carries the outcome to the
 * caller, and it is emptied whenever the dialog goes away without a place to search.
 */
#include "metadata/frmSearch.h"

#include "browse/ItemQuery.h"
#include "metadata/SearchCondition.h"
#include "shell/controls/TreeView.h"
#include "shell/services/Prompts.h"
#include "store/LibraryRegister.h"
#include "store/engine/DbError.h"
#include "store/engine/Recordset.h"
#include "store/myDB.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcSearch, "zelvik.metadata.search")

namespace zelvik {

namespace {

// cmdSearch_Click compares these texts with comboLib's current text to tell the two relative
// places from library paths, so the entries and the comparison must use the same constants.
const QString CurrentLibrary = QStringLiteral("Current Library");
const QString CurrentCollection = QStringLiteral("Current Collection");

// chosen should be one of entries: indexOf gives -1 for a missing one, and the box then starts
// with nothing selected. An empty chosen finds an empty entry, which is how comboDate starts out.
QComboBox *dropDown(QWidget *parent, const char *name, const QStringList &entries,
                    const QString &chosen)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->addItems(entries);
    combo->setCurrentIndex(int(entries.indexOf(chosen)));
    return combo;
}

QLineEdit *textBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// toLongLong also accepts a leading sign, so the first character must be a digit too: "42" passes,
// while "-1", "+5" and an empty string fail. The check matters because the ID is joined to the
// query as text.
bool isDecimalId(const QString &id)
{
    bool ok = false;
    id.toLongLong(&ok);
    return ok && !id.isEmpty() && id.front().isDigit();
}

} // namespace

frmSearch::frmSearch(Context context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_context(std::move(context))
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setModal(true);

    comboType =
        dropDown(this, "comboType",
                 {QStringLiteral("Files"), QStringLiteral("Notes"), QStringLiteral("Collections"),
                  QStringLiteral("Queries"), QStringLiteral("All")},
                 QStringLiteral("All"));
    comboLib = dropDown(this, "comboLib", {CurrentLibrary, CurrentCollection}, CurrentLibrary);
    // The index ties each box to its column name, kept as the property "tag". The test inside the
    // loop keeps the index within FragmentColumns, and a box beyond its end gets no tag.
    for (int i = 0; i < int(CriteriaTxt.size()); ++i) {
        CriteriaTxt[size_t(i)] = textBox(this, QStringLiteral("CriteriaTxt_%1").arg(i));
        if (i < int(metadata::FragmentColumns.size()))
            CriteriaTxt[size_t(i)]->setProperty(
                "tag", QString::fromLatin1(metadata::FragmentColumns[size_t(i)]));
    }
    ContentTxt = textBox(this, QStringLiteral("ContentTxt"));
    comboRdSt =
        dropDown(this, "comboRdSt",
                 {QStringLiteral("Not yet"), QStringLiteral("Waiting"), QStringLiteral("Overview"),
                  QStringLiteral("Peruse"), QStringLiteral("All")},
                 QStringLiteral("All"));
    comboQual =
        dropDown(this, "comboQual",
                 {QStringLiteral("Not good"), QStringLiteral("Normal"), QStringLiteral("Good"),
                  QStringLiteral("Important"), QStringLiteral("All")},
                 QStringLiteral("All"));
    comboLnkNum = dropDown(this, "comboLnkNum",
                           {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("=")},
                           QStringLiteral("="));
    LnkNumTxt = textBox(this, QStringLiteral("LnkNumTxt"));
    comboDate = dropDown(this, "comboDate",
                         {QStringLiteral("Create Date"), QStringLiteral("Import Date"),
                          QStringLiteral("Modify Date"), QString()},
                         QString());
    // Dates without a time of day; the range ends with the last second of dtTo's day.
    const QDate today = QDate::currentDate();
    // The range starts as the past month: on 15 June it runs from 15 May to 15 June. addMonths
    // falls back to the last day of a shorter month, so 31 March gives the end of February.
    dtFrom = new QDateEdit(today.addMonths(-1), this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setCalendarPopup(true);
    dtTo = new QDateEdit(today, this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setCalendarPopup(true);
    cmdSearch = new QPushButton(QStringLiteral("Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setDefault(true);
    cmdSearch->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without autoDefault, Cancel does not become the default button while it has the focus, so
    // cmdSearch keeps that role.
    cmdCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    // The dialog takes the size its layout asks for and cannot be resized by hand.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    int row = 0;
    grid->addWidget(label(QStringLiteral("Search for:")), row, 0);
    grid->addWidget(comboType, row, 1);
    grid->addWidget(label(QStringLiteral("Location:")), row, 2);
    grid->addWidget(comboLib, row, 3, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("ID=")), row, 0);
    grid->addWidget(CriteriaTxt[8], row, 1);
    ++row;
    grid->addWidget(label(QStringLiteral("Name like:")), row, 0);
    grid->addWidget(CriteriaTxt[0], row, 1, 1, 5);
    ++row;
    grid->addWidget(label(QStringLiteral("Status:")), row, 0);
    grid->addWidget(comboRdSt, row, 1);
    grid->addWidget(label(QStringLiteral("Quality:")), row, 2);
    grid->addWidget(comboQual, row, 3);
    grid->addWidget(label(QStringLiteral("Link Number:")), row, 4);
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(comboLnkNum);
    linkRow->addWidget(LnkNumTxt);
    grid->addLayout(linkRow, row, 5);
    const char *fragmentLabels[] = {
        "Author like:",   "Subject like:",  "Keywords like:", "Publisher like:",
        "Abstract like:", "Comments like:", "note like:"};
    // Label i belongs to box i + 1, because box 0 (the name) already has its own row above:
    // "Author like:" goes with CriteriaTxt[1] and "note like:" with CriteriaTxt[7].
    for (int i = 0; i < 7; ++i) {
        ++row;
        grid->addWidget(label(QString::fromLatin1(fragmentLabels[i])), row, 0);
        grid->addWidget(CriteriaTxt[size_t(i + 1)], row, 1, 1, 5);
    }
    ++row;
    grid->addWidget(label(QStringLiteral("Content like:")), row, 0);
    grid->addWidget(ContentTxt, row, 1, 1, 5);
    ++row;
    grid->addWidget(comboDate, row, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("From")), row, 2);
    grid->addWidget(dtFrom, row, 3);
    grid->addWidget(label(QStringLiteral("To")), row, 4);
    grid->addWidget(dtTo, row, 5);
    ++row;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, row, 0, 1, 6);
    // Tab follows the rows; the boxes were made in their index order, which is not the rows'.
    const QList<QWidget *> tabs = {comboType,      comboLib,       CriteriaTxt[8], CriteriaTxt[0],
                                   comboRdSt,      comboQual,      comboLnkNum,    LnkNumTxt,
                                   CriteriaTxt[1], CriteriaTxt[2], CriteriaTxt[3], CriteriaTxt[4],
                                   CriteriaTxt[5], CriteriaTxt[6], CriteriaTxt[7], ContentTxt,
                                   comboDate,      dtFrom,         dtTo,           cmdSearch,
                                   cmdCancel};
    // Starts at 1 because each step links a widget to the one before it. The pairs have to be set
    // from first to last for the chain to hold.
    for (qsizetype i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);

    connect(cmdSearch, &QPushButton::clicked, this, &frmSearch::cmdSearch_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearch::reject);
}

frmSearch::~frmSearch() = default;

void frmSearch::RefreshLib()
{
    comboLib->clear();
    comboLib->addItem(CurrentLibrary);
    comboLib->addItem(CurrentCollection);
    const LibraryRegister &libraries = m_context.libraries;
    const qint16 current = m_context.currentLibrary();
    // An index with an empty path is skipped, and the current library is left out because the
    // first entry already stands for it. The path itself is the entry, and cmdSearch_Click later
    // finds the library again by that text.
    for (qint16 i = 0; i < libraries.LIB_CNT(); ++i) {
        const QString path = libraries.Path(i);
        if (!path.isEmpty() && i != current)
            comboLib->addItem(path);
    }
    comboLib->setCurrentIndex(0);
}

// done() hides the dialog without going through reject(), which would empty selKey. The result is
// Accepted even when the search was given up for lack of a place, so a caller must look at selKey
// and not only at the result code.
void frmSearch::finish()
{
    done(QDialog::Accepted);
}

// Both the Cancel button and Escape arrive here. selKey is emptied first, since the base call ends
// the dialog and the caller may read the key right after it.
void frmSearch::reject()
{
    selKey.clear();
    QDialog::reject();
}

// Both members are set before the base class handles the event, because that ends the dialog and
// the owner may then ask isDiscarded().
void frmSearch::closeEvent(QCloseEvent *event)
{
    selKey.clear();
    m_discarded = true;
    QDialog::closeEvent(event);
}

void frmSearch::cmdSearch_Click()
{
    // Only whole numbers may reach the query: other text is refused before anything changes.
    bool idOk = true;
    // Each box has its own flag, so the message can name the wrong one. When both are wrong, the
    // ID is reported and gets the focus first, and the link number's turn comes at the next click.
    bool linkOk = true;
    metadata::SearchCriteria criteria;
    criteria.id = metadata::wholeNumber(CriteriaTxt[8]->text(), idOk);
    criteria.linkNumber = metadata::wholeNumber(LnkNumTxt->text(), linkOk);
    if (!idOk || !linkOk) {
        Prompts::msgBox(!idOk ? QStringLiteral("The ID must be a whole number.")
                              : QStringLiteral("The link number must be a whole number."),
                        MsgButtons::OK, {}, MsgIcon::Warning);
        (idOk ? LnkNumTxt : CriteriaTxt[8])->setFocus();
        return;
    }

    // The place: the library searched, selKey, and the collection's condition.
    qint16 libIdx = -1;
    // Stays empty when a whole library is searched, so only a search in the current collection
    // adds a ParentID condition.
    QString place;
    const QString location = comboLib->currentText();
    if (location == CurrentCollection || location == CurrentLibrary) {
        const TreeNode node = m_context.tree.SelectedItem();
        myDB::KeyParts parts;
        try {
            // Thrown only to be caught a few lines below: a missing selection and a DbError out of
            // SplitKey then share one exit.
            if (node.isNull())
                throw db::DbError(QStringLiteral("frmSearch"), QStringLiteral("no node"));
            parts = myDB::SplitKey(node.Key());
        } catch (const db::DbError &) {
            // The result set has not been touched yet at this point, so the main window's list
            // stays as it was.
            selKey.clear();
            finish();
            return;
        }
        libIdx = parts.libIdx;
        if (location == CurrentCollection) {
            // Needed for a collection only. A search in the current library uses just the library
            // index of the selected node, whatever its item ID looks like.
            if (!isDecimalId(parts.itemId)) {
                selKey.clear();
                finish();
                return;
            }
            selKey = node.Key();
            // An item ID of 42 gives " ParentID=42 ", with a blank at each end.
            place = QStringLiteral(" ParentID=") + parts.itemId + u' ';
        } else {
            // The search covers the whole library, so the key names its root and not the node
            // selected in the tree.
            selKey = myDB::NodeKey(libIdx, myDB::RootId);
        }
    } else {
        const LibraryRegister &libraries = m_context.libraries;
        // comboLib was filled by an earlier RefreshLib, and the library may have been closed
        // since. The path is therefore looked up again in the register and must belong to an open
        // library; the first match wins.
        for (qint16 i = 0; i < libraries.LIB_CNT(); ++i) {
            if (!location.isEmpty() && libraries.Path(i) == location && libraries.isOpen(i)) {
                libIdx = i;
                break;
            }
        }
        if (libIdx < 0) {
            Prompts::msgBox(QStringLiteral("Please Select one libary to search in"));
            selKey.clear();
            finish();
            return;
        }
        selKey = myDB::NodeKey(libIdx, myDB::RootId);
    }

    // The old result goes; the list shows the new one (empty while it stays unopened).
    std::unique_ptr<db::Recordset> &rs = m_context.resultSet();
    // Reached only once the numbers and the place are settled, so the exits above leave the old
    // result in place.
    if (rs)
        rs->close();
    // rs refers to the very pointer behind the accessor, so this assignment replaces the result
    // set the main window uses, not a local copy.
    rs = std::make_unique<db::Recordset>();

    criteria.type = comboType->currentText();
    // Fragment i comes from box i, in the same index order. The ID in box 8 was read above, where
    // it could still be refused.
    for (size_t i = 0; i < criteria.fragments.size(); ++i)
        criteria.fragments[i] = CriteriaTxt[i]->text();
    criteria.content = ContentTxt->text();
    criteria.readingStatus = comboRdSt->currentText();
    criteria.quality = comboQual->currentText();
    criteria.linkOperator = comboLnkNum->currentText();
    criteria.dateField = comboDate->currentText();
    criteria.from = dtFrom->date();
    criteria.to = dtTo->date();
    const QString condition = metadata::searchCondition(place, criteria);
    // With no condition there would be nothing to put after WHERE, so no query is run and the new
    // result set stays unopened.
    if (!condition.isEmpty())
        runQuery(libIdx, condition);
    finish();
}

// resultSet() must already hold a recordset, which cmdSearch_Click creates shortly before the
// call. A DbError is handled here and goes no further, so the dialog hides whether or not the
// query worked.
void frmSearch::runQuery(qint16 libIdx, const QString &condition)
{
    db::Recordset &rs = *m_context.resultSet();
    try {
        rs.open(QLatin1String(ItemQueryBase) + QStringLiteral(" WHERE ") + condition,
                m_context.libraries.Connection(libIdx), db::CursorType::Keyset,
                db::LockType::Optimistic);
        // Reading the first row here lets a rejected query be reported once, with nothing listed.
        rs.isEOF();
    } catch (const db::DbError &error) {
        // Closed in case open() succeeded and only reading the first row failed; the list must not
        // go on reading from a rejected query.
        rs.close();
        qCInfo(lcSearch) << "search query rejected:" << error.what();
        // Both cases are logged, but a query the user stopped needs no message, since the user
        // already knows.
        if (!error.isQueryStopped())
            Prompts::msgBox(error.message());
    }
}

} // namespace zelvik
