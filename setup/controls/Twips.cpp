/*
 * Converts design twips to pixels at the primary screen's logical dpi, rounding to the nearest
 * pixel, and places widgets at design rectangles.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace zrv {

namespace {

constexpr qreal DefaultDpi = 96;

} // namespace

qreal logicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : DefaultDpi;
}

int twipsToPixels(int twips, qreal dpi)
{
    // At 96 dpi, 15 twips make 1 pixel; at 120 dpi, 3120 twips make 260 pixels.
    return int(std::lround(twips * dpi / TwipsPerInch));
}

int pixelsToTwips(int pixels, qreal dpi)
{
    return int(std::lround(pixels * TwipsPerInch / dpi));
}

QRect twipsToPixels(const QRect& twips, qreal dpi)
{
    const int left = twipsToPixels(twips.x(), dpi);
    const int top = twipsToPixels(twips.y(), dpi);
    // For example, the rectangle (10,10,20,20) at 96 dpi has edges at 10 and 30 twips, which round
    // to 1 and 2 pixels, giving a width of 1.
    return QRect(left, top, twipsToPixels(twips.x() + twips.width(), dpi) - left,
                 twipsToPixels(twips.y() + twips.height(), dpi) - top);
}

void placeTwips(QWidget* widget, const QRect& twips)
{
    widget->setGeometry(twipsToPixels(twips));
}

} // namespace zrv
