#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QWidget>

namespace zrv::test {

// The page as it shows: on a real X server what the server shows in the window.
inline QPixmap pagePicture(QWidget& page)
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
               ? page.screen()->grabWindow(page.winId())
               : page.grab();
}

// The colours of a picture, every second pixel: a page that painted only its
// background has few, logo, texts and buttons give many.
inline int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// ${ZRV_BINARY_DIR}/screenshots/<name>-<platform>.png, for people to look at.
inline QString screenshotFile(const QString& name)
{
    const QString folder =
        qEnvironmentVariable("ZRV_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return QStringLiteral("%1/%2-%3.png").arg(folder, name, QGuiApplication::platformName());
}

} // namespace zrv::test
