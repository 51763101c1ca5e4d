#include "InstallPageTest.h"
#include "LanguagePageTest.h"
#include "WizardPageTest.h"
#include "install/InstallNotices.h"
#include "pages/FrmCheking.h"
#include "pages/FrmChoice.h"
#include "pages/FrmRegistration.h"
#include "pages/FrmRegistrationOk.h"
#include "pages/FrmSignup.h"
#include "pages/FrmSuccess.h"
#include "pages/FrmType.h"
#include "pages/FrmWelcome.h"
#include "signup/StepsManager.h"
#include "support/PageScreenshot.h"
#include "widgets/QtWindowSystem.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>

namespace zrv::test {
namespace {

// Saves the page as it shows now (see screenshotFile).
void save(QWidget& page, const QString& name)
{
    const QPixmap picture = pagePicture(page);
    ASSERT_EQ(picture.size(), page.size());
    EXPECT_GT(colourCount(picture.toImage()), 50) << qPrintable(name);
    const QString file = screenshotFile(name);
    EXPECT_TRUE(picture.save(file)) << qPrintable(file);
}

// Shows the page, then saves it.
void savePicture(QWidget& page, const QString& name)
{
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    save(page, name);
}

TEST_F(LanguagePageTest, SavesTheLanguagePageInEachBrand)
{
    const std::pair<int, const char*> brands[] = {{1033, "zorva"}, {1036, "quil"}, {1053, "fjorn"}};
    for (const auto& [lcid, brand] : brands)
        savePicture(loadPage(lcid), QStringLiteral("language-") + QLatin1String(brand));
}

TEST_F(WizardPageTest, SavesTheAccountTypeConfirmationWelcomeAndEmailPagesInThreeLanguages)
{
    auto& flow = m_wizard.flow;
    const std::pair<const char*, std::function<QWidget&()>> pages[] = {
        {"type", [&flow]() -> QWidget& { return flow.showAfresh<setup::FrmType>(); }},
        {"registration-ok",
         [&flow]() -> QWidget& { return flow.showAfresh<setup::FrmRegistrationOk>(); }},
        {"welcome", [&flow]() -> QWidget& { return flow.showAfresh<setup::FrmWelcome>(); }},
        {"email", [&flow]() -> QWidget& { return flow.showAfresh<setup::FrmSignup>(); }},
    };
    for (const char* language : {"English", "French", "Swedish"}) {
        chooseLanguage(language);
        for (const auto& [name, show] : pages) {
            QWidget& page = show();
            savePicture(page, QStringLiteral("%1-%2").arg(QLatin1String(name),
                                                          QString::fromLatin1(language).toLower()));
            flow.close(static_cast<setup::Page&>(page));
        }
    }
}

// The success page of an account with paid options in each brand, and one of an
// account without them, whose drive option shows greyed.
TEST_F(WizardPageTest, SavesTheSuccessPageInEachBrand)
{
    setup::PageFlow& flow = m_wizard.flow;
    for (const char* language : {"English", "French", "Swedish"}) {
        chooseLanguage(language);
        auto& page = flow.showAfresh<setup::FrmSuccess>();
        savePicture(page, QStringLiteral("success-") + QString::fromLatin1(language).toLower());
        flow.close(page);
    }
    auto& page = flow.showAfresh<setup::FrmSuccess>();
    page.offerPaidOptions(false);
    savePicture(page, QStringLiteral("success-without-paid-options-swedish"));
    flow.close(page);
}

// The registration page on the first sign-up page of the service.
TEST_F(WizardPageTest, SavesTheRegistrationPageInThreeLanguages)
{
    for (const char* language : {"English", "French", "Swedish"}) {
        chooseLanguage(language);
        m_wizard.signUp = std::make_shared<setup::StepsManager>(m_wizard.language, m_wizard.target);
        auto& page = m_wizard.flow.reload<setup::FrmRegistration>();
        page.setTag(QStringLiteral("2"));
        page.browse();
        page.show();
        auto* counter = page.findChild<QLabel*>(QStringLiteral("CdRelease_3_steps"));
        ASSERT_TRUE(
            QTest::qWaitFor([counter] { return counter->text() == QLatin1String("1/4"); }, 60000));
        savePicture(page, QStringLiteral("signup-") + QString::fromLatin1(language).toLower());
        m_wizard.flow.close(page);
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

// The check page with its first mark ticked, and the offer page with the comparison, in
// the main brand and the two regional ones.
TEST_F(WizardPageTest, SavesTheCheckAndOfferPagesInEachBrand)
{
    constexpr int PaintTimeoutMs = 30000;
    // A colour of the progress picture and that of the comparison's table heads.
    const QColor progressPicture(0xf2, 0x94, 0x00);
    const QColor offerHeads(0xdc, 0xeb, 0xf8);
    setup::PageFlow& flow = m_wizard.flow;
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 2 && shows(check, progressPicture); },
                                    PaintTimeoutMs));
        save(check, QStringLiteral("check-%1").arg(QString::fromLatin1(language).toLower()));

        auto& offers = flow.show<setup::FrmChoice>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&offers));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(offers, offerHeads); }, PaintTimeoutMs));
        save(offers, QStringLiteral("offers-%1").arg(QString::fromLatin1(language).toLower()));
    }
}

// The install options page before the run and halfway through it, in the main brand
// (with the options of an account that pays) and the two regional ones (without).
TEST_F(InstallPageTest, SavesTheInstallOptionsPageBeforeAndDuringTheRunInEachBrand)
{
    for (const DemoAccount* account : {&Anna, &Elise, &Greta}) {
        SCOPED_TRACE(account->language);
        m_wizard.flow.reset();
        checkedAccount(*account);
        const QString language = QString::fromLatin1(account->language).toLower();
        setup::FrmSetup& page = showPage(account == &Anna);
        save(page, QStringLiteral("install-") + language);

        bool saved = false;
        installNow(page, [&] {
            // A bar on its way, neither empty nor full.
            const auto fill = page.findChild<VinkoBar*>(QStringLiteral("VinkoBar1"))->fillWidth();
            if (!running(page) || fill <= 15 || fill >= 3015)
                return false;
            save(page, QStringLiteral("installing-") + language);
            saved = true;
            return true;
        });
        EXPECT_TRUE(saved);
        setup::waitForRegistration(setup::runningRegistrations(), RegistrationTimeoutMs);
    }
}

// The boxes that tell what became of an installation, as the window system shows them.
TEST_F(WizardPageTest, SavesTheInstallationNotices)
{
    const struct
    {
        const char* name;
        setup::Message notice;
    } notices[] = {
        {"notice-rolled-back", setup::rolledBackNotice({})},
        {"notice-rolled-back-partly",
         setup::rolledBackNotice({QStringLiteral(
             "file C:\\Program Files\\zorva\\zilive.ico: replaced (no room to restore it)")})},
        {"notice-recovered", setup::recoveredNotice({})},
        {"notice-extras-not-done",
         setup::extrasNotDoneNotice(
             {QStringLiteral("Outlook Express account"), QStringLiteral("desktop shortcuts")})},
    };
    for (const auto& [name, notice] : notices) {
        QMessageBox box;
        prepareMessageBox(box, notice.text, notice.style, QStringLiteral("Zorva Inside"));
        savePicture(box, QLatin1String(name));
    }
}

// The question that Cancel asks during the run, as a person sees it.
TEST_F(InstallPageTest, SavesTheQuestionThatCancelAsksDuringTheRun)
{
    checkedAccount(Anna);
    setup::FrmSetup& page = showPage(false);
    m_boxes.queueAnswer(QStringLiteral("frmSetup.cancelInstall"), MsgBox::Yes);
    installNow(page, [&page] {
        clickOn(page, page.findChild<QWidget*>(QStringLiteral("btonCancel")));
        return true;
    });
    ASSERT_FALSE(m_boxes.messages().isEmpty());
    const RecordedMessage& question = m_boxes.messages().constFirst();
    ASSERT_EQ(question.id, QStringLiteral("frmSetup.cancelInstall"));
    QMessageBox box;
    prepareMessageBox(box, question.text, question.style, question.title);
    savePicture(box, QStringLiteral("install-cancel-question"));
    setup::waitForRegistration(setup::runningRegistrations(), RegistrationTimeoutMs);
}

} // namespace
} // namespace zrv::test
