#include "LanguagePageTest.h"
#include "WizardPageTest.h"

#include "pages/FrmRegistration.h"
#include "signup/StepsManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTest>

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

// The registration page on the first sign-up page of the service, in French and
// Swedish: registration-<language>-<platform>.png.
class RegistrationScreenshots : public WizardPageTest
{
};

TEST_F(RegistrationScreenshots, SavesTheRegistrationPage)
{
    const QString folder = qEnvironmentVariable("ZRV_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    for (const char* language : {"French", "Swedish", "English"}) {
        chooseLanguage(language);
        setup::WizardState::instance().stepsManager = std::make_shared<setup::StepsManager>();
        auto& page = setup::PageFlow::instance().reload<setup::FrmRegistration>();
        page.setTag(QStringLiteral("2"));
        page.browse();
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        auto* counter = page.findChild<QLabel*>(QStringLiteral("CdRelease_3_steps"));
        ASSERT_TRUE(QTest::qWaitFor([counter] { return counter->text() == QLatin1String("1/4"); }, 60000));
        const QPixmap picture = QGuiApplication::platformName() == QLatin1String("xcb")
                                    ? page.screen()->grabWindow(page.winId())
                                    : page.grab();
        const QString file = QStringLiteral("%1/registration-%2-%3.png")
                                 .arg(folder, QString::fromLatin1(language).toLower(), QGuiApplication::platformName());
        EXPECT_TRUE(picture.save(file)) << qPrintable(file);
        setup::PageFlow::instance().reset();
    }
}

} // namespace
} // namespace zrv::test
