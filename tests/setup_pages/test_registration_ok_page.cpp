/*
 * Tests for the confirmation page shown after a successful registration (FrmRegistrationOk). It
 * checks that the page's texts come from the chosen language's dictionary in English and French,
 * and that its two VinkoOption controls act as a pair in which exactly one is set. It also checks
 * the two ways Continue (VinkoButton1) leaves the page: with the first option set, the welcome
 * page opens; with the second, the flow ends as Finished.
 */
#include "PageChecks.h"
#include "VinkoOption.h"
#include "WizardPageTest.h"
#include "pages/FrmRegistrationOk.h"
#include "pages/FrmWelcome.h"

#include <QPointer>

namespace zrv::test {
namespace {

using setup::FrmRegistrationOk;
using setup::PageFlow;

class RegistrationOkTest : public WizardPageTest
{
protected:
    // Reads option 0 and option 1 together, so a pair can be compared in one step.
    std::pair<bool, bool> values(FrmRegistrationOk& page) const
    {
        return {page.option(0)->value(), page.option(1)->value()};
    }
};

TEST_F(RegistrationOkTest, ShowsTheDictionarysTextsInEnglishAndInFrench)
{
    const struct
    {
        const char* language;
        const char* finish;
    } languages[] = {{"English", "Finish without installing Zorva Inside"},
                     {"French", "Terminer sans installer QuilMail Inside"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        chooseLanguage(language.language);
        auto& page = m_wizard.flow.showAfresh<FrmRegistrationOk>();
        expectWord(m_wizard.language, page, "CdRelease_6_title", "CdRelease_6_title");
        expectWord(m_wizard.language, page, "CdRelease_6_desc", "CdRelease_6_desc");
        expectWord(m_wizard.language, page, "VinkoButton1", "CdRelease_6_continue");
        // Both labels share one object name and are told apart by their "Index" property.
        const auto labels = page.findChildren<QLabel*>(QStringLiteral("CdRelease_6_instZI"));
        ASSERT_EQ(labels.size(), 2);
        for (QLabel* label : labels) {
            const int index = label->property("Index").toInt();
            // Index 0 takes this page's own key, and index 1 takes the finish text keyed under
            // CdRelease_2_instFinish.
            EXPECT_EQ(label->text(), m_wizard.language.getWord(
                                         index == 0 ? QStringLiteral("CdRelease_6_instZI")
                                                    : QStringLiteral("CdRelease_2_instFinish")));
            EXPECT_EQ(label->font().pointSizeF(), 12);
            if (index == 1) {
                // The French finish text carries the French brand's name, so this also checks that
                // the brand follows the language.
                EXPECT_EQ(label->text(), QString::fromUtf8(language.finish));
            }
        }
        EXPECT_EQ(page.windowTitle(), m_wizard.language.getWord(QStringLiteral("appname")));
    }
}

TEST_F(RegistrationOkTest, TheOptionPairKeepsExactlyOneSet)
{
    chooseLanguage("English");
    auto& page = m_wizard.flow.showAfresh<FrmRegistrationOk>();
    const auto options = page.findChildren<VinkoOption*>(QStringLiteral("VinkoOption1"));
    ASSERT_EQ(options.size(), 2);
    for (VinkoOption* option : options)
        EXPECT_TRUE(option->optionMode());
    // Starts with option 0 set.
    EXPECT_EQ(values(page), std::make_pair(true, false));

    // Each click, one after the other, and the pair it leaves.
    const struct
    {
        int index;
        std::pair<bool, bool> after;
    } clicks[] = {{1, {false, true}},
                  {1, {true, false}},
                  {0, {false, true}},
                  {0, {true, false}},
                  {1, {false, true}}};
    for (const auto& click : clicks) {
        clickOn(page, page.option(click.index));
        EXPECT_EQ(values(page), click.after) << "after a click on " << click.index;
    }
}

TEST_F(RegistrationOkTest, ContinueWithInstallNowShowsTheWelcomePage)
{
    chooseLanguage("French");
    auto& flow = m_wizard.flow;
    // QPointer because the page may be deleted once the flow moves on.
    QPointer<FrmRegistrationOk> page = &flow.showAfresh<FrmRegistrationOk>();
    // With option 0 still set from the start, Continue goes on to the welcome page.
    clickOn(*page, control(*page, "VinkoButton1"));
    ASSERT_NE(flow.find<setup::FrmWelcome>(), nullptr);
    EXPECT_TRUE(flow.find<setup::FrmWelcome>()->isVisible());
    EXPECT_EQ(flow.find<FrmRegistrationOk>(), nullptr);
    // The old page must be either deleted or hidden.
    EXPECT_TRUE(!page || !page->isVisible());
    EXPECT_FALSE(flow.ended());
}

TEST_F(RegistrationOkTest, ContinueWithFinishEndsTheProgram)
{
    chooseLanguage("French");
    auto& flow = m_wizard.flow;
    auto& page = flow.showAfresh<FrmRegistrationOk>();
    // Option 1 must be set before Continue to take the finish path.
    clickOn(page, page.option(1));
    clickOn(page, control(page, "VinkoButton1"));
    EXPECT_TRUE(flow.ended());
    EXPECT_EQ(flow.status(), PageFlow::Finished);
    EXPECT_EQ(flow.find<setup::FrmWelcome>(), nullptr);
}

} // namespace
} // namespace zrv::test
