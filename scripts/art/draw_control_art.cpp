// Draws the pictures of the wizard's skinned controls into a folder, at twice their
// design size in pixels (96 dpi), so that they stay sharp on scaled screens; the
// controls scale them to their parts. Run by hand when the artwork changes:
//
//   g++ -std=c++20 -fPIC scripts/art/draw_control_art.cpp \
//       $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_control_art
//   /tmp/draw_control_art setup/resources/controls

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

constexpr int Scale = 2; // image pixels per pixel at 96 dpi

// The colours of one button look: border is the one-pixel outline, and the four others are the
// stops that gloss places from top to bottom.
struct Face
{
    QColor border;
    QColor top, upper, lower, bottom; // the face's gloss: two halves
};

const Face LightFace{QColor(0x9a, 0xa6, 0xb5), QColor(0xff, 0xff, 0xff), QColor(0xf3, 0xf5, 0xf8),
                     QColor(0xe6, 0xea, 0xf0), QColor(0xd6, 0xdd, 0xe6)};
const Face YellowFace{QColor(0xc4, 0x8b, 0x06), QColor(0xff, 0xf3, 0xb0), QColor(0xff, 0xdc, 0x55),
                      QColor(0xfc, 0xc8, 0x22), QColor(0xf0, 0xa9, 0x00)};

// Allocates width by height design pixels at Scale image pixels each, so a 5x20 cap becomes 10x40;
// it starts fully transparent so rounded corners stay see-through, and every painter then calls
// scale(Scale, Scale) and draws in design pixels.
QImage blank(int width, int height)
{
    QImage image(width * Scale, height * Scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A failed write is only reported on stderr, and the remaining pictures are still drawn.
void save(const QImage& image, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!image.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The stops at 0.48 and 0.52 are close together, so the colour changes almost at once at
// mid-height, which gives the glossy split between the two halves.
QLinearGradient gloss(const Face& face, qreal top, qreal bottom)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, face.top);
    gradient.setColorAt(0.48, face.upper);
    gradient.setColorAt(0.52, face.lower);
    gradient.setColorAt(1, face.bottom);
    return gradient;
}

// A rounded button face of faceWidth pixels drawn at offset x: each picture shows the
// slice of one long face that falls inside it, so the three pictures join seamlessly.
QImage faceSlice(const Face& face, int width, int height, int offset, int faceWidth)
{
    QImage image = blank(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    // Half-pixel offsets centre the one-pixel pen on a pixel row, so the outline lands fully
    // inside the picture; the parts of the face outside the picture are clipped away.
    const QRectF outline(offset + 0.5, 0.5, faceWidth - 1, height - 1);
    painter.setPen(QPen(face.border, 1));
    painter.setBrush(gloss(face, 0, height));
    painter.drawRoundedRect(outline, 3, 3);
    // A thin light line under the top edge lifts the face.
    painter.setPen(QPen(QColor(255, 255, 255, 170), 1));
    // The highlight starts 3 pixels inside each end of the face, clear of the 3-pixel corner
    // radius.
    painter.drawLine(QPointF(offset + 3, 1.5), QPointF(offset + faceWidth - 3, 1.5));
    return image;
}

// All three pictures cut the same 40-pixel face: the left cap shows its first 5 pixels, the centre
// (one pixel wide at offset -20) its middle column, and the right cap (offset 5 - 40 = -35) its
// last 5 pixels. Files are named prefix plus "_left", "_center" and "_right".
void drawButton(const QDir& folder, const Face& face, int height, const char* prefix)
{
    constexpr int CapWidth = 5;
    constexpr int FaceWidth = 40;
    const QByteArray name(prefix);
    save(faceSlice(face, CapWidth, height, 0, FaceWidth), folder, name + "_left");
    save(faceSlice(face, 1, height, -FaceWidth / 2, FaceWidth), folder, name + "_center");
    save(faceSlice(face, CapWidth, height, CapWidth - FaceWidth, FaceWidth), folder,
         name + "_right");
}

// The outline colour, and the top and bottom of the vertical fill, of a check box or option
// button.
struct BoxLook
{
    QColor border, top, bottom;
};

const BoxLook PlainBox{QColor(0x7f, 0x8c, 0x9d), QColor(0xff, 0xff, 0xff),
                       QColor(0xe9, 0xed, 0xf2)};
const BoxLook FocusBox{QColor(0x2a, 0x80, 0xdc), QColor(0xe8, 0xf3, 0xff),
                       QColor(0xbf, 0xda, 0xf7)};
const QColor Mark(0x1f, 0x5f, 0xb0);
constexpr int BoxSize = 13;

// Draws one 13x13 box: a circle when round, else a square with 2-pixel corners; when marked, it
// adds a shaded dot (round) or a tick (square) in Mark.
QImage box(const BoxLook& look, bool round, bool marked)
{
    QImage image = blank(BoxSize, BoxSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    QLinearGradient fill(0, 0, 0, BoxSize);
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(fill);
    const QRectF outline(0.5, 0.5, BoxSize - 1, BoxSize - 1);
    if (round)
        painter.drawEllipse(outline);
    else
        painter.drawRoundedRect(outline, 2, 2);
    if (!marked)
        return image;
    if (round) {
        // The gradient's centre sits up and left of the dot's centre (6.5, 6.5), so the lighter
        // colour lights the dot from the top left.
        QRadialGradient dot(QPointF(5.6, 5.6), 3.2);
        dot.setColorAt(0, Mark.lighter(160));
        dot.setColorAt(1, Mark);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(QPointF(6.5, 6.5), 2.8, 2.8);
    } else {
        painter.setPen(QPen(Mark, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // Three points in design pixels: down to the lower middle, then up to the top right.
        const QPointF tick[] = {{3.3, 6.8}, {5.5, 9.0}, {9.8, 3.9}};
        painter.drawPolyline(tick, 3);
    }
    return image;
}

// Only the check box has focused variants; option buttons have just an empty and a selected
// picture.
void drawOptionBoxes(const QDir& folder)
{
    save(box(PlainBox, false, false), folder, "check_empty");
    save(box(PlainBox, false, true), folder, "check_ticked");
    save(box(FocusBox, false, false), folder, "check_focus");
    save(box(FocusBox, false, true), folder, "check_focus_ticked");
    save(box(PlainBox, true, false), folder, "option_empty");
    save(box(PlainBox, true, true), folder, "option_selected");
}

// Writes bar_frame, a 208x15 trough that is darker at its top, and bar_fill, the part that grows
// with progress.
void drawProgressBar(const QDir& folder)
{
    constexpr int Width = 208;
    constexpr int Height = 15;
    QImage frame = blank(Width, Height);
    {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(Scale, Scale);
        QLinearGradient trough(0, 0, 0, Height);
        trough.setColorAt(0, QColor(0xe2, 0xe7, 0xed));
        trough.setColorAt(0.35, QColor(0xf2, 0xf4, 0xf7));
        trough.setColorAt(1, QColor(0xfd, 0xfd, 0xfe));
        painter.setPen(QPen(QColor(0x9a, 0xa6, 0xb5), 1));
        painter.setBrush(trough);
        painter.drawRoundedRect(QRectF(0.5, 0.5, Width - 1, Height - 1), 3, 3);
    }
    save(frame, folder, "bar_frame");

    // The fill is stretched to its width: it varies only from top to bottom.
    constexpr int FillHeight = 9;
    // Nine pixels high, with the same quick change near mid-height as the button gloss.
    QImage fill = blank(1, FillHeight);
    {
        QPainter painter(&fill);
        painter.scale(Scale, Scale);
        QLinearGradient gradient(0, 0, 0, FillHeight);
        gradient.setColorAt(0, QColor(0x9d, 0xd2, 0xff));
        gradient.setColorAt(0.45, QColor(0x5a, 0xae, 0xf7));
        gradient.setColorAt(0.55, QColor(0x3f, 0x98, 0xea));
        gradient.setColorAt(1, QColor(0x2a, 0x79, 0xcf));
        painter.fillRect(QRectF(0, 0, 1, FillHeight), gradient);
    }
    save(fill, folder, "bar_fill");
}

} // namespace

// Returns 2 for a wrong argument count and 1 when the folder cannot be created; the pictures go
// into that folder under fixed names.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // Heights are in design pixels, so the light button's files are 40 pixels high and the yellow
    // ones 46.
    drawButton(folder, LightFace, 20, "button");
    drawButton(folder, YellowFace, 23, "yellow");
    drawOptionBoxes(folder);
    drawProgressBar(folder);
    return 0;
}
