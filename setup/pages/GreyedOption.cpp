/*
 * Makes a hidden, 195-twip-square picture label of the empty check-box artwork, drawn in light
 * greys, at a given twips point.
 */
#include "pages/GreyedOption.h"

#include "Artwork.h"
#include "pages/PageControls.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace zrv::setup {
namespace {

constexpr int PictureTwips = 195;

// The box's own picture in light greys, as a disabled control draws it.
QPixmap greyed(const QPixmap& picture)
{
    // Converted to ARGB32 so that each scan line can be read as QRgb values.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Maps grey 0..255 onto 128..255: black becomes 128 and white becomes 128 + 127 = 255.
            // Alpha is kept.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

QLabel* greyedOption(QWidget* page, const char* name, const QPoint& twips)
{
    QLabel* picture = pictureLabel(page, QLatin1String(name), greyed(artwork("check_empty")),
                                   QRect(twips, QSize(PictureTwips, PictureTwips)));
    picture->hide();
    return picture;
}

} // namespace zrv::setup
