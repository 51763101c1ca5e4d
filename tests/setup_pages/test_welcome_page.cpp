/*
 * Checks the installer's first wizard page. The tests cover its dictionary texts and logo in two
 * languages, the step labels' colours and the twips layout of its buttons, and where Next and Back
 * lead. They also check that Cancel and the close box end the flow as cancelled, and that merely
 * loading the page kills one running mail client process while leaving another alone. For that
 * last check, startProgram starts helper processes from the bin folder beside the machine root,
 * running in that root.
 */
#include "PageChecks.h"
#include "Twips.h"
#include "WizardPageTest.h"
#include "install/ProgramResources.h"
#include "pages/FrmSignup.h"
#include "pages/FrmType.h"
#include "pages/FrmWelcome.h"
#include "support/ChildProgram.h"

#include <QPointer>
#include <csignal>
#include <functional>
#include <memory>

namespace zrv::test {
namespace {

using setup::FrmWelcome;
using setup::PageFlow;

class WelcomePageTest : public WizardPageTest
{
protected:
    // A process of this test's machine listed by the name.
    std::unique_ptr<ChildProgram> startProgram(const char* name)
    {
        // The bin folder is a sibling of the machine root, not inside it.
        const auto folder = m_machine.root().parent_path() / "bin";
        // The returned pointer owns the process, which stays reachable until the test's local goes
        // out of scope.
        return std::make_unique<ChildProgram>(linkedProgram(folder, name), QStringList{"300"},
                                              m_machine.root());
    }
};

TEST_F(WelcomePageTest, ShowsTheDictionarysTextsInEnglishAndInFrench)
{
    const struct
    {
        const char* language;
        const char* brand;
        const char* next;
    } languages[] = {{"English", "ZORVA", "Next "}, {"French", "QUIL", "Suivant "}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        chooseLanguage(language.language);
        auto& page = m_wizard.flow.showAfresh<FrmWelcome>();
        for (const char* name : {"LblWelcomeDear", "LblWelcomeInfo", "lblWelcome", "lblSignUp",
                                 "lblSetup", "lblSuccess", "btonCancel", "btonBack", "btonNext"})
            expectWord(m_wizard.language, page, name, name);
        EXPECT_EQ(control<SkinnedButton>(page, "btonNext")->text(), QLatin1String(language.next));
        EXPECT_EQ(page.windowTitle(), m_wizard.language.getWord(QStringLiteral("lblWelcome")));
        QPixmap logo;
        // Decoded from the same resource the page should use, then compared image to image.
        logo.loadFromData(
            setup::programResource(QLatin1String(language.brand), QStringLiteral("LOGO_JPG")));
        EXPECT_EQ(control<QLabel>(page, "Logo_Zorva")->pixmap().toImage(), logo.toImage());
        // The information text is shown whole, its line breaks kept.
        auto* info = control<QLabel>(page, "LblWelcomeInfo");
        // Line breaks in the dictionary text reach the label unchanged.
        EXPECT_TRUE(info->text().contains(QLatin1String("\r\n")));
        // The label is at least as tall as its wrapped text needs, so no line is cut off.
        EXPECT_GE(info->height(), info->heightForWidth(info->width()));
    }
}

TEST_F(WelcomePageTest, TheWelcomeStepStandsOutAndTheButtonsSitAtTheRight)
{
    chooseLanguage("Swedish");
    auto& page = m_wizard.flow.showAfresh<FrmWelcome>();
    // The colour of steps not yet reached. The current step must differ from it and be bold.
    const QColor later(135, 158, 178);
    for (const char* name : {"lblSignUp", "lblSetup", "lblSuccess"})
        EXPECT_EQ(control<QLabel>(page, name)->palette().color(QPalette::WindowText), later)
            << name;
    EXPECT_NE(control<QLabel>(page, "lblWelcome")->palette().color(QPalette::WindowText), later);
    EXPECT_TRUE(control<QLabel>(page, "lblWelcome")->font().bold());

    auto* next = control<SkinnedButton>(page, "btonNext");
    auto* back = control<SkinnedButton>(page, "btonBack");
    // Next sits 400 twips in from the right edge of the 7185-twip page.
    EXPECT_EQ(next->x(), twipsToPixels(7185 - next->twipsWidth() - 400));
    // Back sits 30 twips left of Next. With two 1200-twip buttons, Back's x is the pixel
    // equivalent of 7185 − 1200 − 400 − 30 − 1200 = 4355 twips.
    EXPECT_EQ(back->x(), twipsToPixels(7185 - next->twipsWidth() - 400 - 30 - back->twipsWidth()));
    EXPECT_EQ(control(page, "Image1")->geometry(), twipsToPixels(QRect(0, 0, 7185, 6375 - 250)));
    EXPECT_EQ(page.size(), QSize(twipsToPixels(7185), twipsToPixels(6375)));
}

TEST_F(WelcomePageTest, NextShowsTheEmailPageAndBackTheAccountTypePage)
{
    chooseLanguage("English");
    auto& flow = m_wizard.flow;
    const struct
    {
        const char* button;
        std::function<QWidget*()> shown;
    } links[] = {
        {"btonNext", [&flow] { return flow.find<setup::FrmSignup>(); }},
        {"btonBack", [&flow] { return flow.find<setup::FrmType>(); }},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.button);
        // QPointer because navigating may delete the page; the later check accepts either deletion
        // or hiding.
        QPointer<FrmWelcome> page = &flow.showAfresh<FrmWelcome>();
        clickOn(*page, control(*page, link.button));
        ASSERT_NE(link.shown(), nullptr);
        EXPECT_TRUE(link.shown()->isVisible());
        // The flow no longer holds a welcome page after either button.
        EXPECT_EQ(flow.find<FrmWelcome>(), nullptr);
        EXPECT_TRUE(!page || !page->isVisible());
        EXPECT_FALSE(flow.ended());
        // Closes the page just shown so the next case starts from the welcome page alone. The cast
        // expects that widget to be a setup::Page.
        flow.close(*static_cast<setup::Page*>(link.shown()));
    }
}

TEST_F(WelcomePageTest, CancelAndTheCloseBoxEndTheProgram)
{
    chooseLanguage("English");
    auto& flow = m_wizard.flow;
    auto& page = flow.showAfresh<FrmWelcome>();
    clickOn(page, control(page, "btonCancel"));
    EXPECT_TRUE(flow.ended());
    EXPECT_EQ(flow.status(), PageFlow::Cancelled);

    // Reset so the second check's ending comes from the close box alone.
    flow.reset();
    flow.showAfresh<FrmWelcome>().close();
    EXPECT_TRUE(flow.ended());
    EXPECT_EQ(flow.status(), PageFlow::Cancelled);
}

TEST_F(WelcomePageTest, ClosesOfficeOutlookBeforeItShows)
{
    chooseLanguage("English");
    auto outlook = startProgram("OUTLOOK.EXE");
    auto express = startProgram("msimn.exe");
    // Loading alone, without showing, is enough to end the process.
    auto& page = m_wizard.flow.load<FrmWelcome>();
    EXPECT_FALSE(page.isVisible());
    // SIGKILL means the process was killed rather than ending by itself.
    EXPECT_EQ(outlook->waitForEnd(), SIGKILL);
    EXPECT_TRUE(express->leftAlone());
}

} // namespace
} // namespace zrv::test
