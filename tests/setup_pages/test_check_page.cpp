/*
 * Tests the check page, FrmCheking, on a wizard that WizardPageTest has prepared. It covers the
 * page's texts and picture, the timer ticks that tick its marks and then move to the account type
 * page, and its Back button pressed during that animation. The tick interval is a static setting:
 * each test sets it first, and the fixture's destructor restores the default so that one test's
 * interval does not reach the next.
 */
#include "SkinnedButton.h"
#include "WizardPageTest.h"
#include "browser/BrowserGestures.h"
#include "pages/FrmCheking.h"
#include "pages/FrmChoice.h"
#include "pages/FrmSelectLanguage.h"
#include "pages/FrmType.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace zrv::test {
namespace {

using setup::FrmCheking;

// How long a test waits for the picture to load or for the next page to show.
constexpr int PageTimeoutMs = 30000;
// Long enough that no tick comes while a test looks at the page.
constexpr int NoTickWithinTheTest = 3600 * 1000;

class CheckPageTest : public WizardPageTest
{
protected:
    ~CheckPageTest() override { FrmCheking::setTickIntervalMs(FrmCheking::DefaultTickIntervalMs); }

    // Counts the marks shown as ticked. Each mark i has a checked(i) and an unchecked(i) control,
    // and for every mark EXPECT_NE checks that exactly one of the two is not hidden.
    static int tickedMarks(QWidget& page)
    {
        int ticked = 0;
        for (int i = 0; i < FrmCheking::MarkCount; ++i) {
            const QString index = QStringLiteral("(%1)").arg(i);
            const bool checked =
                !control(page, qPrintable(QStringLiteral("checked") + index))->isHidden();
            EXPECT_NE(checked,
                      !control(page, qPrintable(QStringLiteral("unchecked") + index))->isHidden())
                << i;
            ticked += checked ? 1 : 0;
        }
        return ticked;
    }

    // True only when the flow holds a page of type P and that page is visible; a page found but
    // hidden counts as not shown.
    template <class P> bool shown() const
    {
        const P* page = m_wizard.flow.find<P>();
        return page && page->isVisible();
    }
};

TEST_F(CheckPageTest, ShowsItsTextsAndTheProgressPictureAndLoadsTheOfferPageHidden)
{
    // With no tick during the test, the marks stay at zero and the page does not move on.
    FrmCheking::setTickIntervalMs(NoTickWithinTheTest);
    chooseLanguage("English");
    auto& page = m_wizard.flow.show<FrmCheking>();

    EXPECT_EQ(page.windowTitle(), QStringLiteral("Zorva Inside"));
    EXPECT_EQ(control<QLabel>(page, "CdRelease_2_title")->text(),
              QStringLiteral("Checking your system"));
    // The dictionary writes the apostrophe as an entity the lookup leaves half decoded.
    EXPECT_EQ(control<QLabel>(page, "CdRelease_2_caption2")->text(),
              QStringLiteral("Checking your computer's settings"));
    EXPECT_EQ(control<QLabel>(page, "CdRelease_2_wait")->text(), QStringLiteral("Please wait ..."));
    EXPECT_EQ(control<SkinnedButton>(page, "VinkoButton2")->text(), QStringLiteral("Back "));
    EXPECT_TRUE(control(page, "VinkoButton1")->isHidden());
    EXPECT_EQ(tickedMarks(page), 0);

    // The picture comes from the service's image host, the document's base.
    auto* browser = control<WebBrowser>(page, "WebBrowser1");
    EXPECT_TRUE(QTest::qWaitFor(
        [browser] {
            return runPageScript(
                       *browser,
                       QStringLiteral("document.images.length === 1 && document.images[0].complete"
                                      " && document.images[0].naturalWidth === 160"))
                .second.toBool();
        },
        PageTimeoutMs));

    // By the time the check page is shown, the offer page is already loaded but hidden, and
    // m_wizard.signUp has been set.
    const auto* offers = m_wizard.flow.find<setup::FrmChoice>();
    ASSERT_NE(offers, nullptr);
    EXPECT_FALSE(offers->isVisible());
    EXPECT_NE(m_wizard.signUp, nullptr);
}

TEST_F(CheckPageTest, MovesOnByItselfWithTheThreeMarksTickedJustBefore)
{
    FrmCheking::setTickIntervalMs(20);
    chooseLanguage("French");
    auto& page = m_wizard.flow.show<FrmCheking>();
    // Seen at each tick, after the page's own handling of it.
    QList<int> ticked;
    QList<bool> typePageShown;
    auto* timer = control<QTimer>(page, "Timer1");
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        ticked << tickedMarks(page);
        typePageShown << shown<setup::FrmType>();
    });

    ASSERT_TRUE(QTest::qWaitFor([this] { return shown<setup::FrmType>(); }, PageTimeoutMs));
    // The first tick leaves no mark ticked and the next three tick one each. Only the fifth tick
    // finds the type page shown, with all three marks still ticked.
    EXPECT_EQ(ticked, (QList<int>{0, 1, 2, 3, 3}));
    EXPECT_EQ(typePageShown, (QList<bool>{false, false, false, false, true}));
    // Once the type page shows, the check page is no longer in the flow.
    EXPECT_EQ(m_wizard.flow.find<FrmCheking>(), nullptr);
}

TEST_F(CheckPageTest, BackDuringTheAnimationReturnsToTheLanguagePageAndTheTimerNeverFiresAgain)
{
    FrmCheking::setTickIntervalMs(20);
    // The language page's Next hands over to the check page.
    QPointer<setup::FrmSelectLanguage> language = &m_wizard.flow.show<setup::FrmSelectLanguage>();
    emit control<SkinnedButton>(*language, "btonNext")->Click();
    ASSERT_TRUE(shown<FrmCheking>());
    auto& page = *m_wizard.flow.find<FrmCheking>();

    QPointer<QTimer> timer = control<QTimer>(page, "Timer1");
    int ticks = 0;
    bool runningAfterBack = true;
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        // Back is pressed from inside the first tick, and the timer's state is recorded right
        // after. ticks staying at 1 once the language page shows proves that no later tick came.
        if (++ticks == 1) {
            emit control<SkinnedButton>(page, "VinkoButton2")->Click();
            runningAfterBack = timer->isActive();
        }
    });
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return shown<setup::FrmSelectLanguage>(); }, PageTimeoutMs));
    EXPECT_FALSE(runningAfterBack);
    // Delivering the deferred deletes lets the QPointer show that the timer went with its page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(m_wizard.flow.find<FrmCheking>(), nullptr);
    EXPECT_EQ(m_wizard.flow.find<setup::FrmType>(), nullptr);
    EXPECT_TRUE(language.isNull()) << "the language page is loaded afresh";
}

} // namespace
} // namespace zrv::test
