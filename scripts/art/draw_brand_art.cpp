// Draws the brand logos the wizard's pages show (JPEG wordmarks, 160x60) and the
// product's 32x32 icon, into two folders. Run by hand when the artwork changes:
//
//   g++ -std=c++20 -fPIC scripts/art/draw_brand_art.cpp \
//       $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_brand_art
//   QT_QPA_PLATFORM=offscreen /tmp/draw_brand_art setup/resources/logos setup/resources/payload

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int LogoWidth = 160;
constexpr int LogoHeight = 60;

struct Brand
{
    const char* file;  // resource name, lower-cased
    const char* word;  // the wordmark
    int accentLetters; // leading letters drawn in the brand colour; the rest in ink
    QColor colour;
    QColor light; // the emblem's highlight
};

const QColor Ink(0x33, 0x3a, 0x45);

bool save(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

// A round emblem: the brand's colour, lit from the top left, with three wave lines
// that every brand shares so the family reads as one.
void drawEmblem(QPainter& painter, const QRectF& box, const Brand& brand)
{
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, brand.light);
    fill.setColorAt(1, brand.colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);

    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const qreal left = box.left() + box.width() * 0.22;
    const qreal right = box.right() - box.width() * 0.22;
    for (int line = 0; line < 3; ++line) {
        const qreal y = box.top() + box.height() * (0.36 + 0.14 * line);
        QPainterPath wave(QPointF(left, y));
        wave.cubicTo(QPointF(left + (right - left) * 0.33, y - 4),
                     QPointF(left + (right - left) * 0.66, y + 4), QPointF(right, y));
        painter.drawPath(wave);
    }
}

QImage drawLogo(const Brand& brand)
{
    QImage image(LogoWidth, LogoHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF emblem(8, 12, 36, 36);
    drawEmblem(painter, emblem, brand);

    // The word at the largest size up to 24 px that fits beside the emblem.
    const QString word = QString::fromLatin1(brand.word);
    const qreal left = emblem.right() + 8;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    for (int size = 24; size > 10; --size) {
        font.setPixelSize(size);
        if (left + QFontMetricsF(font).horizontalAdvance(word) <= LogoWidth - 8)
            break;
    }
    painter.setFont(font);
    const QString accent = word.left(brand.accentLetters);
    const qreal baseline = 39;
    const qreal split = left + painter.fontMetrics().horizontalAdvance(accent);
    painter.setPen(brand.colour);
    painter.drawText(QPointF(left, baseline), accent);
    painter.setPen(Ink);
    painter.drawText(QPointF(split, baseline), word.mid(brand.accentLetters));

    // A thin rule in the brand's colour under the word.
    const qreal end = left + painter.fontMetrics().horizontalAdvance(word);
    painter.setPen(QPen(brand.colour, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(left + 1, 46), QPointF(end - 1, 46));
    return image;
}

// The product's icon: an envelope on a blue tile.
QImage drawIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 32);
    tile.setColorAt(0, QColor(0x4f, 0x8c, 0xe8));
    tile.setColorAt(1, QColor(0x17, 0x40, 0x8b));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);

    const QRectF envelope(6.5, 9.5, 19, 13);
    painter.setPen(QPen(QColor(0x17, 0x40, 0x8b), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(envelope);
    QPainterPath flap(envelope.topLeft());
    flap.lineTo(envelope.center().x(), envelope.center().y() + 1.5);
    flap.lineTo(envelope.topRight());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flap);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv); // text needs the font database
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOGO_FOLDER ICON_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir logos(QString::fromLocal8Bit(argv[1]));
    const QDir icons(QString::fromLocal8Bit(argv[2]));
    if (!logos.mkpath(QStringLiteral(".")) || !icons.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create the folders\n");
        return 1;
    }
    const Brand brands[] = {
        {"zorva", "Zorva", 5, QColor(0x17, 0x40, 0x8b), QColor(0x4f, 0x8c, 0xe8)},
        {"quil", "QuilMail", 4, QColor(0xb0, 0x1c, 0x3c), QColor(0xea, 0x5a, 0x74)},
        {"fjorn", "Fjorn", 5, QColor(0x0b, 0x73, 0x66), QColor(0x3c, 0xbf, 0xa5)},
    };
    bool written = true;
    for (const Brand& brand : brands)
        written = save(drawLogo(brand),
                       logos.filePath(QString::fromLatin1(brand.file) + QStringLiteral(".jpg")),
                       "jpeg", 90) &&
                  written;
    written = save(drawIcon(), icons.filePath(QStringLiteral("icon.ico")), "ico") && written;
    return written ? 0 : 1;
}
