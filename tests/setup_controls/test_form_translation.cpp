/*
 * Checks how translateForm treats the skinned controls on a panel. Controls are added to the
 * fixture's panel under names and wrapped as IDispatch through QObjectDispatch for getControlKind
 * and translateForm. The translator asks a callback for a text by control name. Buttons and the
 * label are skinned kinds that get their texts, while the option, bar and bubble are kind None and
 * keep their own.
 */
#include "ControlKind.h"
#include "ControlsTest.h"
#include "FormTranslator.h"
#include "VinkoBar.h"
#include "VinkoBull.h"
#include "VinkoButton.h"
#include "VinkoLabel.h"
#include "VinkoOption.h"
#include "com/QObjectDispatch.h"
#include "vinkButtonYellow.h"

#include <QLabel>

namespace zrv::test {
namespace {

class FormTranslationTest : public ControlsTest
{
protected:
    // The panel becomes the parent and owner, and the object name is the key the translator asks
    // the callback for.
    template <class Control> Control* add(const char* name)
    {
        auto* control = new Control(&m_panel);
        control->setObjectName(QString::fromLatin1(name));
        return control;
    }

    // The named inner label must exist, since findChild's result is used without a null check.
    static QString textOf(const QWidget* control, const char* part)
    {
        return control->findChild<QLabel*>(QString::fromLatin1(part))->text();
    }
};

TEST_F(FormTranslationTest, ButtonsAndTheLabelAreSkinnedKindsAndTheOthersNone)
{
    const std::pair<QWidget*, ControlKind> cases[] = {
        {add<VinkoButton>("btonNext"), ControlKind::SkinnedButton},
        {add<vinkButtonYellow>("btonFree"), ControlKind::SkinnedButton},
        {add<VinkoLabel>("lblInfo"), ControlKind::SkinnedLabel},
        {add<VinkoOption>("chkOption"), ControlKind::None},
        {add<VinkoBar>("pgrBar"), ControlKind::None},
        {add<VinkoBull>("bulInfo"), ControlKind::None},
    };
    for (const auto& [control, kind] : cases) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_EQ(getControlKind(QObjectDispatch::wrap(control).get()), kind);
        EXPECT_TRUE(declaresInterface(control)); // so that its parts are not the form's controls
    }
}

TEST_F(FormTranslationTest, GivesTheSkinnedControlsTheirTextsAndLeavesTheirPartsAlone)
{
    auto* next = add<VinkoButton>("btonNext");
    auto* free = add<vinkButtonYellow>("btonFree");
    auto* info = add<VinkoLabel>("lblInfo");
    auto* bubble = add<VinkoBull>("bulInfo");
    add<VinkoOption>("chkOption");
    add<VinkoBar>("pgrBar");
    QStringList asked;
    translateForm(QObjectDispatch::wrap(&m_panel).get(), [&](const QString& key) {
        asked << key;
        return key == QStringLiteral("lblInfo") ? QStringLiteral("Read<br>me")
                                                : key + QStringLiteral("!");
    });
    // Only the three skinned controls are asked, in the order they were added; the inner Label1
    // and Label2 parts never are.
    EXPECT_EQ(asked, (QStringList{"btonNext", "btonFree", "lblInfo"}));
    // Each button text gains one trailing blank.
    EXPECT_EQ(next->text(), QStringLiteral("btonNext! "));
    EXPECT_EQ(free->text(), QStringLiteral("btonFree! "));
    // The label turned the answer's <br> mark into CR LF.
    EXPECT_EQ(textOf(info, "Label1"), QStringLiteral("Read\r\nme"));
    EXPECT_EQ(textOf(bubble, "Label2"),
              QStringLiteral("SetupLabelOption1 - SetupLabelOption2 - SetupLabelOption3 -"));
}

} // namespace
} // namespace zrv::test
