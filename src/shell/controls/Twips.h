#pragma once
// Twips (1/1440 inch) are the unit the program stores and computes positions and sizes in. They
// are converted with the logical DPI of the widget's screen (15 twips per pixel at 96 dpi).
// A null widget means the primary screen. Results are rounded to the nearest whole unit.

class QWidget;

namespace zelvik {

int twipsToPixelsX(int twips, const QWidget *widget);
int twipsToPixelsY(int twips, const QWidget *widget);
int pixelsToTwipsX(int pixels, const QWidget *widget);
int pixelsToTwipsY(int pixels, const QWidget *widget);

} // namespace zelvik
