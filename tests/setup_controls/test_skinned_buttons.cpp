/*
 * Runs one set of typed tests on both skinned buttons, VinkoButton and vinkButtonYellow, which
 * differ here only in the figures kept in Design. Each test gets a button added by the fixture and
 * reaches its parts by object name: Image1 at the left, the stretching center strip, the right end
 * and the caption label Label1. The caption's width fixes the button's width and where center and
 * right go, so each change of text or bold is followed by expectFittedToCaption. Clicks, keys,
 * focus and the hover tracker are driven through the fixture's window helpers.
 */
#include "ControlsTest.h"
#include "Twips.h"
#include "VinkoButton.h"
#include "vinkButtonYellow.h"

#include <QLabel>
#include <QSignalSpy>

namespace zrv::test {
namespace {

// The design of each button, in twips.
template <class Button> struct Design;
template <> struct Design<VinkoButton>
{
    static constexpr int Height = 330;
    static constexpr int PictureHeight = 300;
    static constexpr int CenterLeft = 45;
};
// The yellow button is taller and its strip starts further in: 405 twips high with 345-twip
// pictures, and a strip at 75 rather than 45.
template <> struct Design<vinkButtonYellow>
{
    static constexpr int Height = 405;
    static constexpr int PictureHeight = 345;
    static constexpr int CenterLeft = 75;
};

template <class Button> class SkinnedButtonTest : public ControlsTest
{
protected:
    // Initialisers run in declaration order, so m_button is created before m_caption searches it.
    Button* m_button = this->template add<Button>();
    QLabel* m_caption = m_button->template findChild<QLabel*>(QStringLiteral("Label1"));

    QWidget* part(const char* name) const
    {
        return m_button->template findChild<QWidget*>(QString::fromLatin1(name));
    }
    int captionTwips() const { return pixelsToTwips(m_caption->width()); }
    bool bold() const { return m_caption->font().bold(); }

    // The layout that the caption's width fixes, in twips.
    void expectFittedToCaption()
    {
        // For a 600-twip caption on VinkoButton, the button is 780 wide, center runs from 45 to
        // 675, right from 645 to 720, overlapping the strip's last 30 twips, and Image1 from 0 to
        // 75. On the yellow button center runs from 75 to 705 and right from 675 to 750.
        const int caption = captionTwips();
        const int left = Design<Button>::CenterLeft;
        const int height = Design<Button>::PictureHeight;
        EXPECT_EQ(m_button->twipsWidth(), caption + 180);
        EXPECT_EQ(m_button->size(),
                  QSize(twipsToPixels(caption + 180), twipsToPixels(Design<Button>::Height)));
        EXPECT_EQ(m_caption->pos(), QPoint(twipsToPixels(75), twipsToPixels(45)));
        EXPECT_EQ(part("center")->geometry(), twipsToPixels(QRect(left, 0, caption + 30, height)));
        EXPECT_EQ(part("right")->geometry(), twipsToPixels(QRect(left + caption, 0, 75, height)));
        EXPECT_EQ(part("Image1")->geometry(), twipsToPixels(QRect(0, 0, 75, height)));
    }
};

using Buttons = testing::Types<VinkoButton, vinkButtonYellow>;
TYPED_TEST_SUITE(SkinnedButtonTest, Buttons);

TYPED_TEST(SkinnedButtonTest, StartsWithTheDesignLayout)
{
    // A new button reads "0" with no blank; the blank comes only from setText.
    EXPECT_EQ(this->m_button->text(), QStringLiteral("0"));
    // The first layout is not the fitted one: 270 twips wide with the caption at 90, where a
    // fitted caption sits at 75.
    EXPECT_EQ(this->m_button->size(),
              QSize(twipsToPixels(270), twipsToPixels(Design<TypeParam>::Height)));
    EXPECT_EQ(this->m_caption->pos(), QPoint(twipsToPixels(90), twipsToPixels(45)));
    EXPECT_EQ(this->part("right")->x(), twipsToPixels(180));
    for (const char* name : {"Image1", "center", "right", "Label1"})
        EXPECT_NE(this->part(name), nullptr) << name;
    ASSERT_NE(this->hoverTracker(this->m_button), nullptr);
    // The pointer is followed by the window system's events, never polled by a timer.
    EXPECT_EQ(this->m_button->template findChild<QTimer*>(), nullptr);
    // A tracker exists from the start but tracks nothing until the pointer moves over the button.
    EXPECT_FALSE(this->hoverTracker(this->m_button)->isTracking());
}

TYPED_TEST(SkinnedButtonTest, TextGainsOneBlankAndTheButtonFitsTheCaption)
{
    const struct
    {
        QString written, read;
    } cases[] = {
        {QStringLiteral("Next"), QStringLiteral("Next ")},
        {QString(), QStringLiteral(" ")},
        {QStringLiteral("Zurück  "), QStringLiteral("Zurück   ")},
        {QStringLiteral("Create my free account now"),
         QStringLiteral("Create my free account now ")},
    };
    // Exactly one blank is appended to any text, including the empty one and one already ending in
    // two blanks, and the caption label shows the same text as text().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        this->m_button->setText(c.written);
        EXPECT_EQ(this->m_button->text(), c.read);
        EXPECT_EQ(this->m_caption->text(), c.read);
        EXPECT_GT(this->captionTwips(), 0); // the blank has a width of its own
        this->expectFittedToCaption();
    }
}

TYPED_TEST(SkinnedButtonTest, BoldWidensTheButtonAndNormalNarrowsItAgain)
{
    // Bold widens the caption and the button refits; turning it off gives back the exact earlier
    // width.
    this->m_button->setText(QStringLiteral("Install"));
    const int normal = this->m_button->twipsWidth();
    this->m_button->setBold(true);
    EXPECT_TRUE(this->bold());
    EXPECT_GT(this->m_button->twipsWidth(), normal);
    this->expectFittedToCaption();
    this->m_button->setBold(false);
    EXPECT_EQ(this->m_button->twipsWidth(), normal);
    this->expectFittedToCaption();
}

TYPED_TEST(SkinnedButtonTest, OnlyTheCaptionAndTheStripClick)
{
    this->m_button->setText(QStringLiteral("Next"));
    this->show();
    // Only the caption and the center strip raise Click; the two end pictures and the bare surface
    // do not.
    const struct
    {
        const char* part; // null: the button's bare surface right of its face
        int clicks;
    } cases[] = {{"Label1", 1}, {"center", 1}, {"Image1", 0}, {"right", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part ? c.part : "surface");
        QSignalSpy clicked(this->m_button, &SkinnedButton::Click);
        QWidget* target = c.part ? this->part(c.part) : nullptr;
        this->click(this->m_button, this->pointOn(this->m_button, target));
        EXPECT_EQ(clicked.count(), c.clicks);
    }
}

TYPED_TEST(SkinnedButtonTest, AClickIsALeftPressAndReleaseOverTheSamePart)
{
    this->m_button->setText(QStringLiteral("Next"));
    this->show();
    QSignalSpy clicked(this->m_button, &SkinnedButton::Click);
    const QPoint onCaption = this->pointOn(this->m_button, this->m_caption);
    this->click(this->m_button, onCaption, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    // A left press on the caption released over the other widget is no click either, after the
    // right click above.
    QTest::mousePress(this->m_panel.windowHandle(), Qt::LeftButton, {},
                      this->inWindow(this->m_button, onCaption));
    QTest::mouseRelease(this->m_panel.windowHandle(), Qt::LeftButton, {},
                        this->inWindow(this->m_other, {5, 5}));
    EXPECT_EQ(clicked.count(), 0);
    this->doubleClick(this->m_button, onCaption);
    EXPECT_EQ(clicked.count(), 1); // the button has no use for the second click
}

TYPED_TEST(SkinnedButtonTest, EnterClicksAndNoOtherKeyDoes)
{
    this->show();
    // Keys are sent to the window, so the button needs the focus. Return and keypad Enter click,
    // while Space, letters and Escape don't.
    this->m_button->setFocus();
    QSignalSpy clicked(this->m_button, &SkinnedButton::Click);
    const struct
    {
        Qt::Key key;
        int clicks;
    } cases[] = {{Qt::Key_Return, 1},
                 {Qt::Key_Enter, 1},
                 {Qt::Key_Space, 0},
                 {Qt::Key_A, 0},
                 {Qt::Key_Escape, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        clicked.clear();
        QTest::keyClick(this->m_panel.windowHandle(), c.key);
        EXPECT_EQ(clicked.count(), c.clicks);
    }
}

TYPED_TEST(SkinnedButtonTest, TheFocusMakesTheCaptionBold)
{
    this->m_button->setText(QStringLiteral("Next"));
    this->show();
    // Focus alone makes the caption bold and widens the button, and moving focus to the other
    // widget restores the exact width.
    const int normal = this->m_button->twipsWidth();
    this->m_button->setFocus();
    EXPECT_TRUE(this->bold());
    EXPECT_GT(this->m_button->twipsWidth(), normal);
    this->m_other->setFocus();
    EXPECT_FALSE(this->bold());
    EXPECT_EQ(this->m_button->twipsWidth(), normal);
}

TYPED_TEST(SkinnedButtonTest, ThePointerOverTheButtonMakesTheCaptionBoldUntilItLeaves)
{
    this->m_button->setText(QStringLiteral("Next"));
    this->show();
    HoverTracker* hover = this->hoverTracker(this->m_button);
    this->pointAt(this->m_caption, {2, 2});
    // Bold follows the pointer through window events, so it is awaited with waitFor; a point 40
    // pixels left of the button is outside and ends the tracking.
    EXPECT_TRUE(this->waitFor([&] { return this->bold(); }));
    EXPECT_TRUE(hover->isTracking());
    this->pointAt(this->m_button, {-40, 0});
    EXPECT_TRUE(this->waitFor([&] { return !this->bold(); }));
    EXPECT_FALSE(hover->isTracking());
}

TYPED_TEST(SkinnedButtonTest, LeavingAFocusedButtonMakesItsCaptionNormal)
{
    this->m_button->setText(QStringLiteral("Next"));
    this->show();
    // The hover starts over the right end, then the button gets the focus. Leaving upward drops
    // the bold although the focus stays, so leaving overrides the bold that focus gives.
    this->pointAt(this->part("right"), {2, 2});
    EXPECT_TRUE(this->waitFor([&] { return this->bold(); }));
    this->m_button->setFocus();
    this->pointAt(this->m_button, {0, -30});
    EXPECT_TRUE(this->waitFor([&] { return !this->bold(); }));
    EXPECT_TRUE(this->m_button->hasFocus());
}

TYPED_TEST(SkinnedButtonTest, OnlyAMovementWithNoButtonHeldOverAnEnabledButtonStartsTheHover)
{
    const struct
    {
        const char* part;
        Qt::MouseButtons held;
        bool enabled;
        bool starts;
    } cases[] = {
        {"Label1", Qt::NoButton, true, true},    {"Image1", Qt::NoButton, true, true},
        {"center", Qt::NoButton, true, true},    {"right", Qt::NoButton, true, true},
        {nullptr, Qt::NoButton, true, true},     {"Label1", Qt::LeftButton, true, false},
        {nullptr, Qt::RightButton, true, false}, {"Label1", Qt::NoButton, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part ? c.part : "surface");
        // Each case uses a fresh, unshown button with no parent, so no tracking carries over. Only
        // a move with no mouse button held over an enabled button starts tracking, on any part or
        // on the bare surface.
        TypeParam button;
        button.setEnabled(c.enabled);
        QWidget* target =
            c.part ? button.template findChild<QWidget*>(QString::fromLatin1(c.part)) : &button;
        this->moveOver(target, c.held);
        EXPECT_EQ(this->hoverTracker(&button)->isTracking(), c.starts);
    }
}

TYPED_TEST(SkinnedButtonTest, ThePointerIsInsideOnTheEdgesOfTheButtonsRectangle)
{
    this->show();
    auto* hover = this->hoverTracker(this->m_button);
    ASSERT_NE(hover, nullptr);
    // The rectangle grows while the caption is bold: each point is taken afresh.
    const struct
    {
        bool fromFarCorner; // else from the top left corner
        QPoint offset;
        bool hovering;
    } points[] = {
        {false, {0, 0}, true}, {false, {-1, 0}, false}, {true, {0, 0}, true},
        {true, {0, 1}, false}, {true, {-1, -1}, true},  {true, {1, 0}, false},
    };
    // With the button w by h pixels, the points (0, 0), (w, h) and (w - 1, h - 1) count as inside,
    // but (-1, 0), (w, h + 1) and (w + 1, h) do not. So the left and top edges start at 0, and the
    // right and bottom edges include w and h.
    for (const auto& t : points) {
        const QPoint corner =
            t.fromFarCorner ? QPoint(this->m_button->width(), this->m_button->height()) : QPoint();
        const QPoint pointer = this->m_button->mapToGlobal(corner) + t.offset;
        // pointerAt takes a global point directly, with no mouse events, and the caption's bold
        // must follow each answer.
        hover->pointerAt(pointer);
        EXPECT_EQ(hover->isHovering(), t.hovering) << pointer.x() << "," << pointer.y();
        EXPECT_EQ(this->bold(), t.hovering);
    }
}

TYPED_TEST(SkinnedButtonTest, SetColorPaintsTheCaptionGreenishYellow)
{
    // setColor takes no colour argument; the caption text becomes RGB 188, 203, 1.
    this->m_button->setColor();
    EXPECT_EQ(this->m_caption->palette().color(QPalette::WindowText), QColor(188, 203, 1));
}

} // namespace
} // namespace zrv::test
