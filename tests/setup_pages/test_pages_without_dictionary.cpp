/*
 * Shows pages from a wizard that has no language chosen, so every dictionary lookup fails, and
 * checks that they keep their design texts. The fixture holds a test machine, a message-box
 * recorder and the wizard, and resets the flow and runs deferred deletes in its destructor so the
 * pages are gone before the wizard is destroyed. The single test opens each page fresh and checks
 * its title, labels and button captions are not empty, that no message box appeared and that the
 * flow goes on.
 */
#include "SkinnedButton.h"
#include "pages/FrmRegistrationOk.h"
#include "pages/FrmType.h"
#include "pages/FrmWelcome.h"
#include "pages/Wizard.h"
#include "support/TestApplication.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

namespace zrv::test {
namespace {

// The pages before any dictionary is loaded, as after a failed download: every lookup
// fails, and the pages keep their design texts.
class PagesWithoutDictionary : public ::testing::Test
{
protected:
    PagesWithoutDictionary() { application(); }
    ~PagesWithoutDictionary() override
    {
        // Runs before the members are destroyed, so the flow's pages are deleted while the wizard
        // still exists.
        m_wizard.flow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestMachine m_machine;
    MessageBoxRecorder m_boxes;
    // No language chosen: neither dictionary nor brand.
    setup::Wizard m_wizard;
};

TEST_F(PagesWithoutDictionary, KeepTheirDesignTexts)
{
    auto& flow = m_wizard.flow;
    const struct
    {
        const char* form;
        // A callable, because each page type needs its own showAfresh instantiation.
        std::function<setup::Page&()> show;
    } pages[] = {
        {"FrmWelcome", [&flow]() -> setup::Page& { return flow.showAfresh<setup::FrmWelcome>(); }},
        {"frm_type", [&flow]() -> setup::Page& { return flow.showAfresh<setup::FrmType>(); }},
        {"frm_RegistrationOk",
         [&flow]() -> setup::Page& { return flow.showAfresh<setup::FrmRegistrationOk>(); }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.form);
        // showAfresh makes a new instance even if the flow already holds one of that type.
        setup::Page& shown = page.show();
        EXPECT_EQ(shown.objectName(), QLatin1String(page.form));
        EXPECT_TRUE(shown.isVisible());
        EXPECT_FALSE(shown.windowTitle().isEmpty());
        // Checks every label on the page: a label left empty by a failed lookup shows up as a
        // blank text.
        for (QLabel* label : shown.findChildren<QLabel*>()) {
            const QString name = label->objectName();
            // The logo, and the skinned buttons' own captions, are not texts of the page.
            if (name == QLatin1String("Logo_Zorva") ||
                qobject_cast<SkinnedButton*>(label->parentWidget()))
                continue;
            EXPECT_FALSE(label->text().trimmed().isEmpty()) << qPrintable(name);
        }
        // Skinned buttons are checked through their own text, since their inner labels are skipped
        // above.
        for (SkinnedButton* button : shown.findChildren<SkinnedButton*>())
            EXPECT_FALSE(button->text().trimmed().isEmpty()) << qPrintable(button->objectName());
        // A failed lookup must not raise a message box or end the flow.
        EXPECT_TRUE(m_boxes.messages().empty());
        EXPECT_FALSE(flow.ended());
    }
    // The step labels as designed.
    auto& welcome = flow.showAfresh<setup::FrmWelcome>();
    // Exact design captions, lower case included, that the welcome page keeps when no dictionary
    // is loaded.
    const std::pair<const char*, const char*> steps[] = {{"lblWelcome", "Welcome"},
                                                         {"lblSignUp", "sign up"},
                                                         {"lblSetup", "set up"},
                                                         {"lblSuccess", "success"}};
    for (const auto& [name, text] : steps)
        EXPECT_EQ(welcome.findChild<QLabel*>(QLatin1String(name))->text(), QLatin1String(text));
}

} // namespace
} // namespace zrv::test
