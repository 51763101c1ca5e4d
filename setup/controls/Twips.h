#pragma once

#include <QRect>

class QWidget;

namespace zrv {

// The design's positions and sizes are in twips: 1440 an inch, 15 a pixel at 96 dpi.
// Pixels follow the screen's logical dpi, so a design keeps its proportions to text.
constexpr int TwipsPerInch = 1440;

// The primary screen's logical dots per inch; 96 while there is no screen.
qreal logicalDpi();

int twipsToPixels(int twips, qreal dpi = logicalDpi());
int pixelsToTwips(int pixels, qreal dpi = logicalDpi());
// Edges are rounded, not sizes, so that parts which meet in twips meet in pixels.
QRect twipsToPixels(const QRect& twips, qreal dpi = logicalDpi());

// Places a widget at a rectangle of the design.
void placeTwips(QWidget* widget, const QRect& twips);

} // namespace zrv
