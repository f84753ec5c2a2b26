/*
 * Converts lengths between twips and pixels for each axis separately, falling back from the
 * widget's dpi to the primary screen's, and to 96 without a screen.
 */
#include "shell/controls/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace zelvik {

namespace {

constexpr double TwipsPerInch = 1440.0;

double dpiX(const QWidget *widget)
{
    if (widget)
        return widget->logicalDpiX();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double dpiY(const QWidget *widget)
{
    if (widget)
        return widget->logicalDpiY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

int roundToInt(double value)
{
    // Halves go away from zero: 1.5 becomes 2 and -1.5 becomes -2.
    return int(std::lround(value));
}

} // namespace

int twipsToPixelsX(int twips, const QWidget *widget)
{
    // At 96 dpi, 100 twips give 7 pixels, which convert back to 105.
    return roundToInt(twips * dpiX(widget) / TwipsPerInch);
}

int twipsToPixelsY(int twips, const QWidget *widget)
{
    return roundToInt(twips * dpiY(widget) / TwipsPerInch);
}

int pixelsToTwipsX(int pixels, const QWidget *widget)
{
    return roundToInt(pixels * TwipsPerInch / dpiX(widget));
}

int pixelsToTwipsY(int pixels, const QWidget *widget)
{
    return roundToInt(pixels * TwipsPerInch / dpiY(widget));
}

} // namespace zelvik
