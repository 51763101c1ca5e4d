#include "LanguagePageTest.h"
#include "WizardPageTest.h"

#include "pages/FrmRegistration.h"
#include "pages/FrmRegistrationOk.h"
#include "pages/FrmType.h"
#include "pages/FrmWelcome.h"
#include "signup/StepsManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <functional>

namespace zrv::test {
namespace {

// Shows the page and saves it for people to look at:
// ${ZRV_BINARY_DIR}/screenshots/<name>-<platform>.png. On a real X server the picture is
// what the server shows in the window.
void savePicture(QWidget& page, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZRV_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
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
    EXPECT_GT(colours.size(), 50) << qPrintable(name);
    const QString file = QStringLiteral("%1/%2-%3.png").arg(folder, name, QGuiApplication::platformName());
    EXPECT_TRUE(picture.save(file)) << qPrintable(file);
}

TEST_F(LanguagePageTest, SavesTheLanguagePageInEachBrand)
{
    const std::pair<int, const char*> brands[] = {{1033, "zorva"}, {1036, "quil"}, {1053, "fjorn"}};
    for (const auto& [lcid, brand] : brands)
        savePicture(loadPage(lcid), QStringLiteral("language-") + QLatin1String(brand));
}

TEST_F(WizardPageTest, SavesTheAccountTypeConfirmationAndWelcomePagesInThreeLanguages)
{
    auto& flow = setup::PageFlow::instance();
    const std::pair<const char*, std::function<QWidget&()>> pages[] = {
        {"type", [&flow]() -> QWidget& { return flow.showAfresh<setup::FrmType>(); }},
        {"registration-ok", [&flow]() -> QWidget& { return flow.showAfresh<setup::FrmRegistrationOk>(); }},
        {"welcome", [&flow]() -> QWidget& { return flow.showAfresh<setup::FrmWelcome>(); }},
    };
    for (const char* language : {"English", "French", "Swedish"}) {
        chooseLanguage(language);
        for (const auto& [name, show] : pages) {
            QWidget& page = show();
            savePicture(page, QStringLiteral("%1-%2").arg(QLatin1String(name), QString::fromLatin1(language).toLower()));
            flow.close(static_cast<setup::Page&>(page));
        }
    }
}

// The registration page on the first sign-up page of the service.
TEST_F(WizardPageTest, SavesTheRegistrationPageInThreeLanguages)
{
    for (const char* language : {"English", "French", "Swedish"}) {
        chooseLanguage(language);
        setup::WizardState::instance().stepsManager = std::make_shared<setup::StepsManager>();
        auto& page = setup::PageFlow::instance().reload<setup::FrmRegistration>();
        page.setTag(QStringLiteral("2"));
        page.browse();
        page.show();
        auto* counter = page.findChild<QLabel*>(QStringLiteral("CdRelease_3_steps"));
        ASSERT_TRUE(QTest::qWaitFor([counter] { return counter->text() == QLatin1String("1/4"); }, 60000));
        savePicture(page, QStringLiteral("signup-") + QString::fromLatin1(language).toLower());
        setup::PageFlow::instance().close(page);
    }
}

} // namespace
} // namespace zrv::test
