/*
 * Tests for the offer page (FrmChoice), which shows a services comparison in an embedded
 * WebBrowser above skinned offer buttons. The fixture adds helpers to reach the browser, wait for
 * its document and read its text asynchronously. The tests check the language's brand and
 * captions, that the browser blocks context menus and selection even after following a link, that
 * the check page loads the offer page hidden and only a new load replaces m_wizard.signUp, and
 * that each offer button opens the registration page tagged with its type and deletes the offer
 * page.
 */
#include "SkinnedButton.h"
#include "WizardPageTest.h"
#include "browser/BrowserGestures.h"
#include "pages/FrmCheking.h"
#include "pages/FrmChoice.h"
#include "pages/FrmRegistration.h"
#include "pages/FrmType.h"

#include <QLabel>
#include <QPointer>

namespace zrv::test {
namespace {

using setup::FrmChoice;
using setup::PageFlow;

class OfferPageTest : public WizardPageTest
{
protected:
    // FrmCheking's tick interval is static, so the slowed timer set by one test would otherwise
    // carry over into later tests.
    ~OfferPageTest() override
    {
        setup::FrmCheking::setTickIntervalMs(setup::FrmCheking::DefaultTickIntervalMs);
    }

    static WebBrowser& browserOf(QWidget& page)
    {
        return *control<WebBrowser>(page, "WebBrowser1");
    }

    // Shows the offer page, loaded now, once its browser holds the comparison.
    FrmChoice& showLoadedOffers()
    {
        // waitForDocument is given an empty action because showing the page has already started
        // the load.
        auto& page = m_wizard.flow.show<FrmChoice>();
        // No event has run since the load began, so its end is still to come.
        EXPECT_TRUE(waitForDocument(browserOf(page), [] {}));
        return page;
    }

    // documentText answers through a callback; this waits up to BrowserTimeoutMs for it and
    // returns an empty string, after a failed expectation, if no answer comes.
    static QString documentText(WebBrowser& browser)
    {
        std::optional<QString> text;
        browser.documentText([&text](bool, const QString& found) { text = found; });
        EXPECT_TRUE(QTest::qWaitFor([&text] { return text.has_value(); }, BrowserTimeoutMs));
        return text.value_or(QString());
    }
};

TEST_F(OfferPageTest, ShowsTheServicesComparisonInTheLanguagesBrand)
{
    chooseLanguage("French");
    auto& page = showLoadedOffers();
    // The comparison itself is served in English; only the brand name in it follows the chosen
    // language.
    const QString text = documentText(browserOf(page));
    EXPECT_TRUE(text.contains(QStringLiteral("Choose your QuilMail offer"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Price per month"))) << qPrintable(text);

    EXPECT_EQ(page.windowTitle(), QStringLiteral("QuilMail Inside"));
    // Expected captions for the French language; each ends with the blank the skinned button adds.
    const struct
    {
        const char* control;
        const char* text;
    } texts[] = {
        {"CdRelease_3_buttonFree", "Gratuit "},
        {"CdRelease_3_buttonMax", "Max "},
        {"CdRelease_3_buttonPersonal", "Personnel "},
        {"CdRelease_3_buttonTrial", "Essayer Max gratuitement "},
        {"buttonCancel", "Précédent "},
    };
    for (const auto& t : texts) {
        auto* button = control<SkinnedButton>(page, t.control);
        EXPECT_EQ(button->text(), QString::fromUtf8(t.text));
        // Nothing of the comparison covers a button.
        EXPECT_TRUE(button->isAncestorOf(page.childAt(button->geometry().center()))) << t.control;
    }
    EXPECT_TRUE(control<QLabel>(page, "CdRelease_3_tips")
                    ->text()
                    .startsWith(QStringLiteral("Comparez les offres")));
}

TEST_F(OfferPageTest, NoContextMenuOrSelectionAlsoAfterFollowingTheLink)
{
    chooseLanguage("English");
    auto& page = showLoadedOffers();
    // Mouse checks need the window really exposed, not just shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    WebBrowser& browser = browserOf(page);
    EXPECT_TRUE(cancelsMenuAndSelection(browser));
    expectNoSelectionOrMenuByMouse(browser, QStringLiteral("offersIntro"));

    // The click is run inside waitForDocument so the wait covers the navigation the click starts.
    ASSERT_TRUE(waitForDocument(browser, [&browser] {
        runPageScript(browser, QStringLiteral("document.getElementById('terms').click()"));
    }));
    // After the link the browser is on the terms page, and menu and selection must still be
    // blocked there.
    ASSERT_EQ(browser.locationUrl().path(), QStringLiteral("/services/content/terms.jsp"));
    EXPECT_TRUE(cancelsMenuAndSelection(browser));
    expectNoSelectionOrMenuByMouse(browser, QStringLiteral("termsText"));
}

TEST_F(OfferPageTest, TheCheckPageLoadsItHiddenAndEachLoadNotEachShowMakesANewStepsManager)
{
    // One hour per tick keeps the check page from moving on by itself while the test inspects the
    // hidden offer page.
    setup::FrmCheking::setTickIntervalMs(3600 * 1000);
    chooseLanguage("English");
    PageFlow& flow = m_wizard.flow;
    // Showing the check page loads the offer page without showing it, and that load creates
    // m_wizard.signUp.
    flow.show<setup::FrmCheking>();
    FrmChoice* hidden = flow.find<FrmChoice>();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
    const auto first = m_wizard.signUp;
    ASSERT_NE(first, nullptr);

    // Showing the already loaded page reuses the same instance and the same steps manager.
    auto& shown = flow.show<FrmChoice>();
    EXPECT_EQ(&shown, hidden);
    EXPECT_EQ(m_wizard.signUp, first);

    // Back to the account type, then the offers again: a new load.
    emit control<SkinnedButton>(shown, "buttonCancel")->Click();
    const auto* type = flow.find<setup::FrmType>();
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isVisible());
    EXPECT_EQ(flow.find<FrmChoice>(), nullptr);
    // Showing the offers after that is a fresh load, so signUp must be a different object.
    flow.show<FrmChoice>();
    EXPECT_NE(m_wizard.signUp, nullptr);
    EXPECT_NE(m_wizard.signUp, first);
}

TEST_F(OfferPageTest, EachOfferButtonStartsTheRegistrationOfItsType)
{
    chooseLanguage("English");
    PageFlow& flow = m_wizard.flow;
    const struct
    {
        const char* button;
        const char* type;
    } offers[] = {
        {"CdRelease_3_buttonFree", "1"},
        {"CdRelease_3_buttonMax", "2"},
        {"CdRelease_3_buttonPersonal", "3"},
        {"CdRelease_3_buttonTrial", "4"},
    };
    for (const auto& offer : offers) {
        // The buttons work whether or not the comparison has loaded.
        QPointer<FrmChoice> page = &flow.show<FrmChoice>();
        emit control<SkinnedButton>(*page, offer.button)->Click();
        const auto* registration = flow.find<setup::FrmRegistration>();
        ASSERT_NE(registration, nullptr) << offer.button;
        EXPECT_EQ(registration->tag(), QLatin1String(offer.type));
        EXPECT_TRUE(registration->isVisible());
        EXPECT_EQ(flow.find<FrmChoice>(), nullptr);
        // Runs pending deleteLater calls now, so a page still alive afterwards was not scheduled
        // for deletion at all.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << offer.button;
    }
}

} // namespace
} // namespace zrv::test
