#pragma once
// PaneLayout: the arrangement of frmMain's three panes (tree `picLeft`, list `picCenter`,
// summary `picRight`) in splitters, positioned from the stored divider positions.
//
//   arrangement 0 "VHH": the tree pane at the left; right of it the list pane above the summary
//                        pane. X1 = the tree pane's width, X2 = the top edge of the second divider
//                        (in frmMain's coordinates, so it includes the toolbar's height).
//   arrangement 1 "VVV": tree, list and summary side by side. X1 = the tree pane's width,
//                        X2 = the left edge of the second divider.
// Positions are in twips. apply() lays the panes out from X1 and X2 (the splitters keep every
// pane at least a few pixels wide, and a window too small for the wanted positions shows them
// clamped without forgetting them); whenever the user drags a divider, X1 and X2 take the
// positions shown. A position that the splitters show at the same pixel keeps its exact twips
// value, so a run without dragging writes back what it read.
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

    QSplitter *outerSplitter() const { return m_outer; }
    QSplitter *innerSplitter() const { return m_inner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void takePositions();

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
};

} // namespace zelvik
