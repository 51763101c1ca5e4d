/*
 * Tests the account type page on a wizard that WizardPageTest has prepared. The first test checks
 * the page's texts against the loaded dictionary in two languages. The second clicks each of the
 * page's three buttons through the window system and checks which page is left showing. Before
 * each click it loads the offer, check and welcome pages, so it can tell whether the page shown
 * afterwards is the one loaded earlier or a new instance.
 */
#include "PageChecks.h"
#include "WizardPageTest.h"
#include "pages/FrmCheking.h"
#include "pages/FrmChoice.h"
#include "pages/FrmType.h"
#include "pages/FrmWelcome.h"

#include <QPointer>
#include <functional>

namespace zrv::test {
namespace {

using setup::FrmType;

TEST_F(WizardPageTest, AccountTypePageShowsTheDictionarysTextsInEnglishAndInFrench)
{
    // The literal Register texts pin the dictionary's own values, trailing blank included.
    // expectWord alone only checks that the button matches whatever the dictionary returns.
    const struct
    {
        const char* language;
        const char* clickHere;
    } languages[] = {{"English", "Click here "}, {"French", "Cliquez ici "}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        chooseLanguage(language.language);
        auto& page = m_wizard.flow.showAfresh<FrmType>();
        for (const char* name : {"CdRelease_3_title", "CdRelease_3_case1", "CdRelease_3_descCase1",
                                 "CdRelease_3_case2", "CdRelease_3_descCase2"})
            expectWord(m_wizard.language, page, name, name);
        expectWord(m_wizard.language, page, "ButtonInstallZI", "CdRelease_3_Clickhere");
        expectWord(m_wizard.language, page, "buttonRegister", "CdRelease_3_Clickhere");
        expectWord(m_wizard.language, page, "VinkoButton2", "btonBack");
        EXPECT_EQ(control<SkinnedButton>(page, "buttonRegister")->text(),
                  QLatin1String(language.clickHere));
        EXPECT_EQ(page.windowTitle(), m_wizard.language.getWord(QStringLiteral("appname")));
        EXPECT_FALSE(control<QLabel>(page, "Logo_Zorva")->pixmap().isNull());
    }
}

TEST_F(WizardPageTest, AccountTypePageLeadsToTheOffersTheWelcomeOrBackToTheCheck)
{
    chooseLanguage("English");
    auto& flow = m_wizard.flow;
    // sameInstance separates the offer page, which is reused as it was loaded, from the welcome
    // and check pages, which the click replaces with new instances.
    const struct
    {
        const char* button;
        std::function<setup::Page*()> shown;
        bool sameInstance; // the page loaded before is the one shown
    } links[] = {
        {"ButtonInstallZI", [&flow] { return flow.find<setup::FrmChoice>(); }, true},
        {"buttonRegister", [&flow] { return flow.find<setup::FrmWelcome>(); }, false},
        {"VinkoButton2", [&flow] { return flow.find<setup::FrmCheking>(); }, false},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.button);
        // As the check page leaves it: the offer page loaded hidden, the check page and a
        // welcome page of an earlier visit still about.
        flow.load<setup::FrmChoice>();
        flow.load<setup::FrmCheking>();
        flow.load<setup::FrmWelcome>();
        QPointer<setup::Page> before = link.shown();
        QPointer<FrmType> page = &flow.showAfresh<FrmType>();
        clickOn(*page, control(*page, link.button));
        setup::Page* shown = link.shown();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        // before is a QPointer, so if the click deleted the page loaded earlier, it reads as null
        // and compares unequal to the page now shown.
        EXPECT_EQ(shown == before, link.sameInstance);
        EXPECT_EQ(flow.find<FrmType>(), nullptr);
        EXPECT_TRUE(!page || !page->isVisible());
        EXPECT_FALSE(flow.ended());
        flow.close(*shown);
    }
}

} // namespace
} // namespace zrv::test
