#pragma once
// FilterBox: the filter box `filter` above the item list, an editable drop-down whose text is a
// condition on the rows of `rs` (Jet SQL, run as typed). It starts with the entries
// "ext = 'pdf'", "linknum > 0" and "status >= 30"; applying a condition puts it first in the
// drop-down, which keeps at most MaxEntries, newest first.
//
// Made by ItemList; it sets the box up (no automatic insertion or completion: the drop-down
// follows the rules of apply()) and applies the text on Enter. Threading: user-interface thread.

#include <QObject>

namespace zelvik {

class frmMain;

class FilterBox : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxEntries = 20;

    FilterBox(frmMain &main, QObject *parent);

    // Enter in the box: sets `rs`'s filter to the box's text, re-runs `rs` and refills the list
    // for the tree's selected node. Then, when `rs` is open: with MaxEntries or more entries the
    // MaxEntries-th goes; the text becomes the first entry unless it already is. A condition the
    // database rejects, or no result set, leaves the list empty; no message is shown.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmMain &m_main;
};

} // namespace zelvik
