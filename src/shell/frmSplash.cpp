/*
 * Builds a frameless window from yellow labels and paints the picture behind them. The constructor
 * creates the labels and stacks them in one column. showAndPaint then places the window and gets
 * it drawn before returning, so it can be seen while the caller goes on with work that blocks the
 * event loop. paintEvent draws the whole picture anew on each call from the window's size.
 */
#include "shell/frmSplash.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QVBoxLayout>

namespace zelvik {

namespace {
QLabel *yellowLabel(QWidget *parent, const char *name, const QString &text, int pointSize,
                    bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 230, 0));
    label->setPalette(palette);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    // Presses pass through the label to the window beneath, so a click on the text reaches
    // mousePressEvent too.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(480, 300);

    lblProductName = yellowLabel(this, "lblProductName", QStringLiteral("Zelvik"), 36, true);
    lblPlatform = yellowLabel(this, "lblPlatform", QStringLiteral("For Linux"), 12, false);
    lblVersion = yellowLabel(this, "lblVersion", versionText(), 11, false);
    lblLine1 = yellowLabel(this, "lblLine1",
                           QStringLiteral("Keeps your documents, notes and collections together."),
                           9, false);
    lblLine2 =
        yellowLabel(this, "lblLine2",
                    QStringLiteral("Import, describe, find and open them in one place."), 9, false);
    lblLine3 =
        yellowLabel(this, "lblLine3", QStringLiteral("Opening your libraries ..."), 9, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 18);
    layout->addWidget(lblProductName);
    layout->addWidget(lblPlatform);
    layout->addWidget(lblVersion);
    // The stretch takes the spare height, which keeps the name block at the top and the three
    // lines at the bottom.
    layout->addStretch(1);
    layout->addWidget(lblLine1);
    layout->addWidget(lblLine2);
    layout->addWidget(lblLine3);
}

QString frmSplash::versionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(ZELVIK_VERSION_MAJOR)
        .arg(ZELVIK_VERSION_MINOR)
        .arg(ZELVIK_VERSION_PATCH);
}

void frmSplash::showAndPaint()
{
    // availableGeometry leaves out desktop panels. An area of 1920 x 1080 at 0,0 has its centre at
    // 959,539, which puts the 480 x 300 window at 720,390. Without a screen the window is not
    // moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    // repaint draws now instead of waiting for the event loop; processEvents then handles pending
    // window events. User input stays queued, so a click cannot close the window during this call.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    // The picture: a deep blue evening sky over a dark green hill with a low sun.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(10, 22, 70));
    sky.setColorAt(0.6, QColor(40, 70, 150));
    sky.setColorAt(1.0, QColor(190, 110, 60));
    painter.fillRect(rect(), sky);
    // The glow fades to full transparency at its radius, so filling the whole window leaves the
    // sky beyond it unchanged.
    QRadialGradient sun(width() * 0.78, height() * 0.72, height() * 0.35);
    sun.setColorAt(0.0, QColor(255, 220, 120, 220));
    sun.setColorAt(1.0, QColor(255, 220, 120, 0));
    painter.fillRect(rect(), sun);
    // Drawn after the sun to cover its lower part. At height 300 the ridge runs from y = 234 on
    // the left to y = 222 on the right.
    QPainterPath hill;
    hill.moveTo(0, height());
    hill.lineTo(0, height() * 0.78);
    hill.cubicTo(width() * 0.3, height() * 0.62, width() * 0.6, height() * 0.95, width(),
                 height() * 0.74);
    hill.lineTo(width(), height());
    hill.closeSubpath();
    painter.fillPath(hill, QColor(12, 40, 24, 230));
    painter.setPen(QColor(255, 230, 0, 160));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both shrink
    // by 1 to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSplash::mousePressEvent(QMouseEvent *)
{
    close();
}

} // namespace zelvik
