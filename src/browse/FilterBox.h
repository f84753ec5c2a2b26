#pragma once
// FilterBox: the filter box `filter` above the item list, an editable drop-down whose text is a
// condition on the rows of `rs` (Jet SQL, run as typed). It starts with the entries
// "ext = 'pdf'", "linknum > 0" and "status >= 30"; applying a condition puts it first in the
// drop-down, which keeps at most MaxEntries, newest first.
//
// Made by ItemList; it sets the box up (no automatic insertion or completion: the drop-down
// follows the rules of apply()) and applies the text on Enter. It receives the box, the list and
// the list's result set through an accessor; the window connects filterChanged() to its refresh.
// Threading: user-interface thread.

#include <QObject>
#include <functional>

class QComboBox;

namespace zelvik {

namespace db {
class Recordset;
}

class ListView;

class FilterBox : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxEntries = 20;

    // `box` and `list` must outlive this object; `rs` gives the list's result set (or null).
    FilterBox(QComboBox &box, ListView &list, std::function<db::Recordset *()> rs, QObject *parent);

    // Enter in the box: sets `rs`'s filter to the box's text and emits filterChanged(), for `rs`
    // to be re-run and the list refilled for the tree's selected node. Then, when `rs` is open:
    // with MaxEntries or more entries the MaxEntries-th goes; the text becomes the first entry
    // unless it already is. A condition the database rejects, or no result set, leaves the list
    // empty; no message is shown. A condition the database rejects also marks the box (see
    // isMarkedRejected()) and asks for the status text RejectedText + the engine's description;
    // the next condition it accepts clears the mark (and that text). A condition that matches
    // nothing, or whose query the user stopped, leaves the box unmarked.
    void apply();

    // The box shows that the database rejected its condition: a light red field and the reason
    // as its tool tip (property "conditionRejected" true).
    bool isMarkedRejected() const;
    // Node selection applies the box's text too: it reports the outcome here.
    void markRejected(const QString &reason);
    void markAccepted();

    static const QString RejectedText; // "Condition rejected: "

Q_SIGNALS:
    // `rs` holds a new filter: re-run it and refill the list (frmMain::RefreshList), at once.
    void filterChanged();
    // A text for the status bar's second panel (frmMain::setStatusText).
    void statusTextChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox &m_box;
    ListView &m_list;
    std::function<db::Recordset *()> m_rs;
    bool m_rejected = false;
};

} // namespace zelvik
