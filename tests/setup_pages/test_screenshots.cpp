#include "LanguagePageTest.h"
#include "PageScreenshot.h"
#include "WizardPageTest.h"

#include "pages/FrmCheking.h"
#include "pages/FrmChoice.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace zrv::test {
namespace {

// The language page in each brand, saved for people to look at:
// ${ZRV_BINARY_DIR}/screenshots/language-<brand>-<platform>.png. On a real X server
// the picture is what the server shows in the window.
TEST_F(LanguagePageTest, SavesTheLanguagePageInEachBrand)
{
    const QString folder = qEnvironmentVariable("ZRV_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const std::pair<int, const char*> brands[] = {{1033, "zorva"}, {1036, "quil"}, {1053, "fjorn"}};
    for (const auto& [lcid, brand] : brands) {
        auto& page = loadPage(lcid);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QPixmap picture = QGuiApplication::platformName() == QLatin1String("xcb")
                              ? page.screen()->grabWindow(page.winId())
                              : page.grab();
        ASSERT_EQ(picture.size(), page.size());
        // A page that painted nothing, or only its background, has few colours; logo,
        // texts and buttons give many.
        const QImage image = picture.toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 50) << brand;
        const QString file = QStringLiteral("%1/language-%2-%3.png")
                                 .arg(folder, QLatin1String(brand), QGuiApplication::platformName());
        EXPECT_TRUE(picture.save(file)) << qPrintable(file);
    }
}


bool shows(QWidget& page, QColor colour)
{
    const QImage image = pagePicture(page).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

void save(QWidget& page, const QString& name)
{
    const QPixmap picture = pagePicture(page);
    ASSERT_EQ(picture.size(), page.size());
    EXPECT_GT(colourCount(picture.toImage()), 50) << qPrintable(name);
    const QString file = screenshotFile(name);
    EXPECT_TRUE(picture.save(file)) << qPrintable(file);
}

// The check page with its first mark ticked, and the offer page with the comparison, in
// the main brand and the two regional ones.
TEST_F(WizardPageTest, SavesTheCheckAndOfferPagesInEachBrand)
{
    constexpr int PaintTimeoutMs = 30000;
    // A colour of the progress picture and that of the comparison's table heads.
    const QColor progressPicture(0xf2, 0x94, 0x00);
    const QColor offerHeads(0xdc, 0xeb, 0xf8);
    setup::PageFlow& flow = setup::PageFlow::instance();
    for (const char* language : {"English", "French", "Swedish"}) {
        SCOPED_TRACE(language);
        flow.reset();
        chooseLanguage(language);
        setup::FrmCheking::setTickIntervalMs(20);
        auto& check = flow.show<setup::FrmCheking>();
        setup::FrmCheking::setTickIntervalMs(setup::FrmCheking::DefaultTickIntervalMs);
        // The second tick ticks the first mark; the page then holds still.
        auto* timer = control<QTimer>(check, "Timer1");
        int ticks = 0;
        QObject::connect(timer, &QTimer::timeout, timer, [&ticks, timer] {
            if (++ticks == 2)
                timer->stop();
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&check));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 2 && shows(check, progressPicture); }, PaintTimeoutMs));
        save(check, QStringLiteral("check-%1").arg(QString::fromLatin1(language).toLower()));

        auto& offers = flow.show<setup::FrmChoice>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&offers));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(offers, offerHeads); }, PaintTimeoutMs));
        save(offers, QStringLiteral("offers-%1").arg(QString::fromLatin1(language).toLower()));
    }
}

} // namespace
} // namespace zrv::test
