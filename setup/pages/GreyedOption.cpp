#include "pages/GreyedOption.h"

#include "Artwork.h"
#include "Twips.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace zrv::setup {
namespace {

constexpr int PictureTwips = 195;

// The box's own picture in light greys, as a disabled control draws it.
QPixmap greyed(const QPixmap& picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

QLabel* greyedOption(QWidget* page, const char* name, const QPoint& twips)
{
    auto* picture = new QLabel(page);
    picture->setObjectName(QLatin1String(name));
    picture->setPixmap(greyed(artwork("check_empty")));
    picture->setScaledContents(true);
    placeTwips(picture, QRect(twips, QSize(PictureTwips, PictureTwips)));
    picture->hide();
    return picture;
}

} // namespace zrv::setup
