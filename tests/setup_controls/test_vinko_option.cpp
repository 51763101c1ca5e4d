/*
 * Tests the check box that doubles as an option button. It stacks eight same-size pictures at the
 * top left and shows its state by which of them is visible on top, read by asking which child lies
 * at the box's middle. Writing the mode or value changes the picture without raising Click. Clicks
 * toggle the value, raise Click and, in check mode, switch to a highlighted picture that hover,
 * leaving and focus loss then manage.
 */
#include "ControlsTest.h"
#include "Twips.h"
#include "VinkoOption.h"

#include <QSignalSpy>
#include <functional>

namespace zrv::test {
namespace {

class VinkoOptionTest : public ControlsTest
{
protected:
    VinkoOption* m_option = add<VinkoOption>();
    // Declared after m_option, so the spy connects to an existing control and counts Click for the
    // whole test.
    QSignalSpy m_clicks{m_option, &VinkoOption::Click};

    // The picture the control shows: the topmost visible one.
    QString shown() const
    {
        // 97 twips is near the middle of the 195-twip pictures; childAt gives the topmost child
        // there that is not hidden, or null over the bare surface.
        const QWidget* top = m_option->childAt(twipsToPixels(97), twipsToPixels(97));
        return top ? top->objectName() : QStringLiteral("(surface)");
    }

    QWidget* picture(const QString& name) const { return m_option->findChild<QWidget*>(name); }

    // Clicks the same middle point, so the click lands on whichever picture is showing.
    void clickShown() { click(m_option, {twipsToPixels(97), twipsToPixels(97)}); }
};

TEST_F(VinkoOptionTest, HasItsDesignAndShowsTheEmptyBox)
{
    EXPECT_EQ(m_option->size(), QSize(twipsToPixels(210), twipsToPixels(195)));
    const char* pictures[] = {
        "ImgOptionFocuschecked", "ImgOptionFocusnormal", "box_focusChecked", "box_focus",
        "Img_optionChecked",     "Img_opionNotCheked",   "imgChecked",       "ImgNotchecked"};
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        ASSERT_NE(picture(QString::fromLatin1(name)), nullptr);
        EXPECT_EQ(picture(QString::fromLatin1(name))->geometry(),
                  twipsToPixels(QRect(0, 0, 195, 195)));
        // isVisibleTo the control answers even though the panel has not been shown.
        EXPECT_EQ(picture(QString::fromLatin1(name))->isVisibleTo(m_option),
                  QByteArray(name) == "ImgNotchecked");
    }
    EXPECT_FALSE(m_option->value());
    EXPECT_FALSE(m_option->optionMode());
    EXPECT_FALSE(hoverTracker(m_option)->isTracking());
}

TEST_F(VinkoOptionTest, WritingShowsThePictureOfTheModeAndValueAndRaisesNothing)
{
    using Steps = std::function<void(VinkoOption&)>;
    const struct
    {
        const char* what;
        Steps steps;
        const char* shown;
    } cases[] = {
        {"new", [](VinkoOption&) {}, "ImgNotchecked"},
        {"value true", [](VinkoOption& o) { o.setValue(true); }, "imgChecked"},
        {"value true then false", [](VinkoOption& o) { o.setValue(true), o.setValue(false); },
         "ImgNotchecked"},
        // Both option pictures show until the value settles which.
        {"option mode", [](VinkoOption& o) { o.setOptionMode(true); }, "Img_optionChecked"},
        {"option mode, false", [](VinkoOption& o) { o.setOptionMode(true), o.setValue(false); },
         "Img_opionNotCheked"},
        {"option mode, true", [](VinkoOption& o) { o.setOptionMode(true), o.setValue(true); },
         "Img_optionChecked"},
        // The other mode's pictures stay as they were.
        {"option mode, false, check mode",
         [](VinkoOption& o) { o.setOptionMode(true), o.setValue(false), o.setOptionMode(false); },
         "Img_opionNotCheked"},
        {"valueChange", [](VinkoOption& o) { o.valueChange(); }, "box_focus"},
        {"true, valueChange", [](VinkoOption& o) { o.setValue(true), o.valueChange(); },
         "box_focusChecked"},
        // The highlight covers a value written after it.
        {"true, valueChange, false",
         [](VinkoOption& o) { o.setValue(true), o.valueChange(), o.setValue(false); },
         "box_focusChecked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new control for each case, so the steps start from the first picture.
        VinkoOption option(&m_panel);
        QSignalSpy clicks(&option, &VinkoOption::Click);
        c.steps(option);
        const QWidget* top = option.childAt(twipsToPixels(97), twipsToPixels(97));
        EXPECT_EQ(top ? top->objectName() : QString(), QString::fromLatin1(c.shown));
        // Writing the mode or value raises no Click in any of these cases.
        EXPECT_EQ(clicks.count(), 0);
    }
}

TEST_F(VinkoOptionTest, AClickOnTheEmptyBoxTicksItHighlightedAndRaisesClickOnce)
{
    show();
    bool valueAtClick = false;
    // The value is read while Click is handled, so it is already toggled when Click is raised.
    QObject::connect(m_option, &VinkoOption::Click, [&] { valueAtClick = m_option->value(); });
    clickShown();
    EXPECT_EQ(m_clicks.count(), 1);
    EXPECT_TRUE(valueAtClick);
    EXPECT_TRUE(m_option->value());
    EXPECT_EQ(shown(), QStringLiteral("box_focusChecked"));
    // A second click unticks the box but keeps the highlight.
    clickShown();
    EXPECT_EQ(m_clicks.count(), 2);
    EXPECT_FALSE(m_option->value());
    EXPECT_EQ(shown(), QStringLiteral("box_focus"));
}

TEST_F(VinkoOptionTest, ADoubleClickTogglesTwiceAndRaisesClickTwice)
{
    show();
    // Both halves of a double click toggle, so the value ends unticked after two Clicks.
    doubleClick(m_option, {twipsToPixels(97), twipsToPixels(97)});
    EXPECT_EQ(m_clicks.count(), 2);
    EXPECT_FALSE(m_option->value());
}

TEST_F(VinkoOptionTest, InOptionModeAClickTogglesWithoutHighlight)
{
    // In option mode, clicks switch between the two option pictures and no highlight appears.
    m_option->setOptionMode(true);
    m_option->setValue(true);
    show();
    clickShown();
    EXPECT_FALSE(m_option->value()); // a set option button clears
    EXPECT_EQ(shown(), QStringLiteral("Img_opionNotCheked"));
    clickShown();
    EXPECT_TRUE(m_option->value());
    EXPECT_EQ(shown(), QStringLiteral("Img_optionChecked"));
    EXPECT_EQ(m_clicks.count(), 2);
}

TEST_F(VinkoOptionTest, AClickOnTheBareSurfaceHighlightsTheCheckBoxEvenInOptionMode)
{
    m_option->setOptionMode(true);
    m_option->setValue(false);
    show();
    // The surface away from the pictures ticks and shows the highlighted check-box picture despite
    // option mode.
    click(m_option, pointOn(m_option, nullptr));
    EXPECT_TRUE(m_option->value());
    EXPECT_EQ(m_clicks.count(), 1);
    EXPECT_EQ(shown(), QStringLiteral("box_focusChecked"));
}

TEST_F(VinkoOptionTest, LeavingAClickedBoxShowsThePlainPictureOfItsValue)
{
    show();
    pointAt(m_option, {2, 2});
    EXPECT_TRUE(
        waitFor([&] { return shown() == QStringLiteral("box_focus"); })); // the hover highlight
    clickShown();
    EXPECT_EQ(shown(), QStringLiteral("box_focusChecked"));
    // Moving 40 pixels below ends the hover: the plain picture of the ticked value shows, and the
    // highlighted one is hidden, not just covered.
    pointAt(m_option, {0, 40});
    EXPECT_TRUE(waitFor([&] { return shown() == QStringLiteral("imgChecked"); }));
    EXPECT_FALSE(hoverTracker(m_option)->isTracking());
    EXPECT_FALSE(picture(QStringLiteral("box_focusChecked"))->isVisibleTo(m_option));
}

TEST_F(VinkoOptionTest, TheOptionButtonHasNoHoverHighlight)
{
    m_option->setOptionMode(true);
    m_option->setValue(true);
    show();
    // The pointer is tracked as hovering, but the picture stays Img_optionChecked and neither
    // check-box picture shows.
    pointAt(m_option, {2, 2});
    EXPECT_TRUE(waitFor([&] { return hoverTracker(m_option)->isHovering(); }));
    pointAt(m_option, {0, 40});
    EXPECT_TRUE(waitFor([&] { return !hoverTracker(m_option)->isTracking(); }));
    EXPECT_EQ(shown(), QStringLiteral("Img_optionChecked"));
    EXPECT_FALSE(picture(QStringLiteral("imgChecked"))->isVisibleTo(m_option));
    EXPECT_FALSE(picture(QStringLiteral("ImgNotchecked"))->isVisibleTo(m_option));
}

TEST_F(VinkoOptionTest, LosingTheFocusDropsTheHighlight)
{
    show();
    clickShown();
    ASSERT_TRUE(m_option->hasFocus());
    EXPECT_EQ(shown(), QStringLiteral("box_focusChecked"));
    // Handing the focus to the other widget swaps the highlight for the plain picture of the same
    // value.
    m_other->setFocus();
    EXPECT_EQ(shown(), QStringLiteral("imgChecked"));
}

TEST_F(VinkoOptionTest, PointerMovementsOverMostPicturesStartTheHover)
{
    const struct
    {
        const char* part; // null: the control's own surface
        bool starts;
    } cases[] = {
        {nullptr, true},
        {"Img_optionChecked", true},
        {"imgChecked", true},
        {"Img_opionNotCheked", true},
        {"box_focusChecked", true},
        {"ImgNotchecked", true},
        {"box_focus", false},
        {"ImgOptionFocusnormal", false},
    };
    // Each case uses a fresh, unshown control with no parent. Moves over box_focus or
    // ImgOptionFocusnormal start no tracking, unlike the other pictures and the surface.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part ? c.part : "surface");
        VinkoOption option;
        moveOver(c.part ? option.findChild<QWidget*>(QString::fromLatin1(c.part)) : &option,
                 Qt::NoButton);
        EXPECT_EQ(hoverTracker(&option)->isTracking(), c.starts);
    }
    // A disabled control does not start tracking.
    VinkoOption disabled;
    disabled.setEnabled(false);
    moveOver(&disabled, Qt::NoButton);
    EXPECT_FALSE(hoverTracker(&disabled)->isTracking());
}

} // namespace
} // namespace zrv::test
