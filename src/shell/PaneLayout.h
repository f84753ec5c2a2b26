#pragma once
// PaneLayout: the arrangement of frmMain's three panes (tree `picLeft`, list `picCenter`,
// summary `picRight`) in splitters, positioned from the stored divider positions.
//
//   arrangement 0 "VHH": the tree pane at the left; right of it the list pane above the summary
//                        pane. X1 = the tree pane's width, X2 = the top edge of the second divider
//                        (in frmMain's coordinates, so it includes the toolbar's height).
//   arrangement 1 "VVV": tree, list and summary side by side. X1 = the tree pane's width,
//                        X2 = the left edge of the second divider.
// Positions are in twips. apply() clamps X1 and X2 and lays the panes out from them, and the
// clamped values become X1 and X2 (what the window last showed is what is saved):
//   X1 is at least 500 and then at most W - 500 (W the host's width; the upper bound wins in a
//   window narrower than 1000 twips);
//   "VVV": X2 within [X1 + 500, W - 500], then X1 at most X2 - 500 and at least 500;
//   "VHH": X1 clamped once more as above, X2 within [T + 500, T + A - 500], T the panes' top
//   and A their height (between toolbar and status bar).
// A divider drag ends in the same procedure with the dragged divider's new position (the
// splitters show only a rubber band while the mouse moves). A position that the splitters show
// at the same pixel keeps its exact twips value, so a run without dragging writes back what it
// read.
// Threading: user-interface thread only.

#include <QObject>

class QSplitter;
class QWidget;

namespace zelvik {

class PaneLayout : public QObject
{
    Q_OBJECT
public:
    // `host` is frmMain; the three panes are re-parented into the splitters, which are put into
    // `host`'s layout by the caller (container()).
    PaneLayout(QWidget *host, QWidget *left, QWidget *center, QWidget *right);

    // The widget holding the splitters (place it in the host's layout).
    QWidget *container() const { return m_container; }

    // 0 or 1; other values are taken as 0.
    int arrangement() const { return m_arrangement; }
    void setArrangement(int arrangement);

    double X1() const { return m_x1; }
    double X2() const { return m_x2; }
    void setPositions(double x1, double x2);

    // Lays the panes out from X1 and X2 (the host's resize calls it). Nothing while the host has
    // no size yet.
    void apply();

    // The toolbar's "VHH": arrangement 0 with (W / 3, H / 2); "VVV": arrangement 1 with
    // (W / 3, W * 2 / 3), W and H the host's size in twips.
    void arrangeVHH();
    void arrangeVVV();
    // The toolbar's "HS": narrows the tree pane to its least width, remembering the width it had;
    // the next call restores that width. The second divider keeps its position; changing the
    // arrangement in between keeps the remembered width. Lives only while the program runs.
    void toggleTree();
    // The tree pane's width remembered by toggleTree(), 0 while the tree has its normal width.
    qint16 rememberedTreeWidth() const { return m_rememberedWidth; }

    QSplitter *outerSplitter() const { return m_outer; }
    QSplitter *innerSplitter() const { return m_inner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void takePositions();
    double hostWidth() const;
    double hostHeight() const;

    QWidget *m_host;
    QWidget *m_left;
    QWidget *m_center;
    QWidget *m_right;
    QWidget *m_container = nullptr;
    QSplitter *m_outer = nullptr;
    QSplitter *m_inner = nullptr;
    int m_arrangement = 0;
    double m_x1 = 5000;
    double m_x2 = 5000;
    bool m_applying = false;
    qint16 m_rememberedWidth = 0;
};

} // namespace zelvik
