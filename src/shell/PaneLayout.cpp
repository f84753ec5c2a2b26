#include "shell/PaneLayout.h"

#include "shell/controls/Twips.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <QWidget>
#include <cmath>

namespace zelvik {

PaneLayout::PaneLayout(QWidget *host, QWidget *left, QWidget *center, QWidget *right)
    : QObject(host), m_host(host), m_left(left), m_center(center), m_right(right)
{
    m_container = new QWidget(host);
    m_container->setObjectName(QStringLiteral("paneArea"));
    m_outer = new QSplitter(Qt::Horizontal, m_container);
    m_outer->setObjectName(QStringLiteral("imgSplitter0"));
    m_outer->setChildrenCollapsible(false);
    m_inner = new QSplitter(Qt::Vertical, m_container);
    m_inner->setObjectName(QStringLiteral("imgSplitter1"));
    m_inner->setChildrenCollapsible(false);
    // While a divider is dragged only a rubber band follows the mouse; the panes move when it is
    // released.
    m_outer->setOpaqueResize(false);
    m_inner->setOpaqueResize(false);
    // The clamps, not the panes' contents, decide how narrow a pane may get (a tree pane of 500
    // twips is narrower than a tree view's own least width).
    for (QWidget *pane : {m_left, m_center, m_right, static_cast<QWidget *>(m_inner)})
        pane->setMinimumSize(1, 1);
    auto *layout = new QHBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outer);
    // The splitters get their real size only when they are laid out (after the host is shown):
    // each size they get is laid out from the stored positions.
    m_outer->installEventFilter(this);
    m_inner->installEventFilter(this);
    connect(m_outer, &QSplitter::splitterMoved, this, &PaneLayout::takePositions);
    connect(m_inner, &QSplitter::splitterMoved, this, &PaneLayout::takePositions);
    rebuild();
}

bool PaneLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_outer || watched == m_inner)) {
        // The splitter shares out its new size first; the stored positions then win.
        watched->event(event);
        if (!m_host->window()->isMinimized())
            apply();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PaneLayout::setArrangement(int arrangement)
{
    arrangement = arrangement == 1 ? 1 : 0;
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    rebuild();
    apply();
}

void PaneLayout::setPositions(double x1, double x2)
{
    m_x1 = x1;
    m_x2 = x2;
    apply();
}

void PaneLayout::rebuild()
{
    m_outer->addWidget(m_left);
    if (m_arrangement == 1) {
        m_outer->addWidget(m_center);
        m_outer->addWidget(m_right);
        m_inner->hide();
        m_inner->setParent(m_container);
    } else {
        m_inner->addWidget(m_center);
        m_inner->addWidget(m_right);
        m_outer->addWidget(m_inner);
        m_inner->show();
    }
}

namespace {
// The clamps of the layout procedure (see the header), in twips.
void clampPositions(int arrangement, double width, double top, double height, double &x1,
                    double &x2)
{
    const auto clampX1 = [&] {
        if (x1 < 500)
            x1 = 500;
        if (x1 > width - 500)
            x1 = width - 500;
    };
    clampX1();
    if (arrangement == 1) {
        if (x2 < x1 + 500)
            x2 = x1 + 500;
        if (x2 > width - 500)
            x2 = width - 500;
        if (x1 > x2 - 500)
            x1 = x2 - 500;
        if (x1 < 500)
            x1 = 500;
    } else {
        clampX1();
        if (x2 < top + 500)
            x2 = top + 500;
        if (x2 > top + height - 500)
            x2 = top + height - 500;
    }
}
} // namespace

double PaneLayout::hostWidth() const
{
    return pixelsToTwipsX(m_host->width(), m_host);
}

double PaneLayout::hostHeight() const
{
    return pixelsToTwipsY(m_host->height(), m_host);
}

void PaneLayout::apply()
{
    // Before the window is shown its sizes are not yet the real ones: clamping to them would
    // lose the stored positions.
    if (m_applying || !m_host->isVisible() || m_outer->width() <= 0 || m_outer->height() <= 0)
        return;
    m_applying = true;
    const QPoint origin = m_outer->mapTo(m_host, QPoint(0, 0));
    clampPositions(m_arrangement, hostWidth(), pixelsToTwipsY(origin.y(), m_host),
                   pixelsToTwipsY(m_outer->height(), m_host), m_x1, m_x2);
    const int handleOuter = m_outer->handleWidth();
    const int width = m_outer->width();
    const int x1 = twipsToPixelsX(int(std::lround(m_x1)), m_host);
    const int treeWidth = qMax(0, x1 - origin.x());
    if (m_arrangement == 1) {
        const int x2 = twipsToPixelsX(int(std::lround(m_x2)), m_host) - origin.x();
        const int centerWidth = qMax(0, x2 - treeWidth - handleOuter);
        const int rightWidth = qMax(0, width - treeWidth - centerWidth - 2 * handleOuter);
        m_outer->setSizes({treeWidth, centerWidth, rightWidth});
    } else {
        m_outer->setSizes({treeWidth, qMax(0, width - treeWidth - handleOuter)});
        const int x2 = twipsToPixelsY(int(std::lround(m_x2)), m_host);
        const int centerHeight = qMax(0, x2 - origin.y());
        const int rest = qMax(0, m_inner->height() - centerHeight - m_inner->handleWidth());
        m_inner->setSizes({centerHeight, rest});
    }
    m_applying = false;
}

void PaneLayout::arrangeVHH()
{
    setArrangement(0);
    setPositions(hostWidth() / 3, hostHeight() / 2);
}

void PaneLayout::arrangeVVV()
{
    setArrangement(1);
    setPositions(hostWidth() / 3, hostWidth() * 2 / 3);
}

void PaneLayout::toggleTree()
{
    if (m_rememberedWidth == 0) {
        const double width = pixelsToTwipsX(m_left->width(), m_host);
        m_rememberedWidth = qint16(qBound(1.0, std::round(width), 32767.0));
        setPositions(0, m_x2);
    } else {
        const double width = m_rememberedWidth;
        m_rememberedWidth = 0;
        setPositions(width, m_x2);
    }
}

void PaneLayout::takePositions()
{
    if (m_applying || m_outer->width() <= 0)
        return;
    // The tree pane's width, and the second divider's left or top edge, in the host's frame.
    const int x1 = m_left->mapTo(m_host, QPoint(m_left->width(), 0)).x();
    if (x1 != twipsToPixelsX(int(std::lround(m_x1)), m_host))
        m_x1 = pixelsToTwipsX(x1, m_host);
    if (m_arrangement == 1) {
        const int x2 = m_outer->handle(2)->mapTo(m_host, QPoint(0, 0)).x();
        if (x2 != twipsToPixelsX(int(std::lround(m_x2)), m_host))
            m_x2 = pixelsToTwipsX(x2, m_host);
    } else {
        const int x2 = m_inner->handle(1)->mapTo(m_host, QPoint(0, 0)).y();
        if (x2 != twipsToPixelsY(int(std::lround(m_x2)), m_host))
            m_x2 = pixelsToTwipsY(x2, m_host);
    }
    // The end of a drag lays the panes out anew: the clamps may move the dropped divider.
    apply();
}

} // namespace zelvik
