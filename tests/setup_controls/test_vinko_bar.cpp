/*
 * Tests the progress bar both directly and through an IDispatch wrapper called by name, the way a
 * script would call it. The bar keeps a maximum, a step and a fill width in twips. init or setMax
 * compute the step and restart the fill at 15, NextStep adds one step, and SetValue sets the fill
 * from a figure. fillWidth keeps the figure as computed, while the drawn fill is clipped at the
 * control's right edge.
 */
#include "ControlsTest.h"
#include "Twips.h"
#include "VinkoBar.h"
#include "com/Automation.h"
#include "com/ComError.h"
#include "com/QObjectDispatch.h"

#include <climits>
#include <functional>

namespace zrv::test {
namespace {

class VinkoBarTest : public ControlsTest
{
protected:
    VinkoBar* m_bar = add<VinkoBar>();
    // Declared after m_bar, so the wrapper and the fill lookup find an existing control.
    ComPtr<IDispatch> m_dispatch = QObjectDispatch::wrap(m_bar);
    QWidget* m_fill = m_bar->findChild<QWidget*>(QStringLiteral("Img_progress"));

    QVariant call(const char* name, const QVariantList& args = {})
    {
        return callByName(m_dispatch.get(), QString::fromLatin1(name), args, DISPATCH_METHOD);
    }

    // Returns the thrown ComError's number, or 0 when the action throws nothing.
    std::int32_t errorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const ComError& error) {
            return error.number();
        }
        return 0;
    }

    // The fill as drawn: from its design left edge, cut off at the control's right edge.
    void expectFillShown(int twips)
    {
        // The bar is 3120 twips wide and the fill starts at 60, so the drawn fill is at most 3060
        // twips.
        EXPECT_EQ(m_fill->geometry(), twipsToPixels(QRect(60, 45, twips, 135)));
        EXPECT_LE(m_fill->geometry().right(), m_bar->rect().right());
    }
};

TEST_F(VinkoBarTest, HasItsDesignWithTheFillAtItsDesignWidth)
{
    EXPECT_EQ(m_bar->size(), QSize(twipsToPixels(3120), twipsToPixels(225)));
    ASSERT_NE(m_fill, nullptr);
    EXPECT_EQ(m_bar->findChild<QWidget*>(QStringLiteral("Image1"))->geometry(),
              twipsToPixels(QRect(0, 0, 3120, 225)));
    EXPECT_EQ(m_bar->fillWidth(), 3000);
    expectFillShown(3000);
}

TEST_F(VinkoBarTest, StepsSpreadTheFrameRoundingHalvesToEven)
{
    const struct
    {
        const char* call;
        int argument;
        std::int32_t step;
    } cases[] = {
        {"init", 12, 251},  {"init", 2, 1508},    {"init", 6, 502},       {"init", 10, 302},
        {"init", 30, 100},  {"init", 1, 3015},    {"init", -2, -1508},    {"init", 6030, 0},
        {"init", 4020, 1},  {"init", INT_MAX, 0}, {"setMax", 0, 3015},    {"setMax", 1, 1508},
        {"setMax", 5, 502}, {"setMax", 11, 251},  {"setMax", INT_MAX, 0}, {"setMax", -3, -1508},
    };
    // The step is 3015 divided by init's argument, or by setMax's argument plus one, rounded half
    // to even. For example, init(2) gives 1507.5, so 1508, and init(6) gives 502.5, so 502.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + "(" + std::to_string(c.argument) + ")");
        // Moving the fill first shows that each call restarts it at 15.
        m_bar->NextStep();
        call(c.call, {c.argument});
        EXPECT_EQ(m_bar->stepValue(), c.step);
        EXPECT_EQ(m_bar->maxValue(), c.argument);
        EXPECT_EQ(m_bar->fillWidth(), 15);
    }
}

TEST_F(VinkoBarTest, TwelveStepsOfTwelveFillTheFrameAndMoreAreCutOffAtTheEdge)
{
    show();
    m_bar->init(12);
    expectFillShown(15);
    for (int step = 1; step <= 12; ++step) {
        call("NextStep");
        EXPECT_EQ(m_bar->fillWidth(), 15 + step * 251);
    }
    // 15 + 12 × 251 = 3027. The thirteenth step makes 3278, drawn clipped at 3060, and the
    // lower-case name still answers.
    EXPECT_EQ(m_bar->fillWidth(), 3027);
    expectFillShown(3027);
    call("nextstep");
    EXPECT_EQ(m_bar->fillWidth(), 3278);
    expectFillShown(3060);
}

TEST_F(VinkoBarTest, ADivisorOfZeroFailsWithDivisionByZeroAfterTheRestart)
{
    const struct
    {
        const char* call;
        int argument;
    } cases[] = {{"init", 0}, {"setMax", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        m_bar->init(12);
        m_bar->NextStep();
        try {
            call(c.call, {c.argument});
            ADD_FAILURE() << "no error";
        } catch (const ComError& error) {
            EXPECT_EQ(error.number(), VbError::DivisionByZero);
            EXPECT_EQ(error.description(), QStringLiteral("Division by zero"));
        }
        // The failing call still stores its maximum and restarts the fill, but keeps the earlier
        // step.
        EXPECT_EQ(m_bar->fillWidth(), 15);
        EXPECT_EQ(m_bar->maxValue(), c.argument);
        EXPECT_EQ(m_bar->stepValue(), 251); // kept from init(12)
        expectFillShown(15);
    }
    // Called directly, init(0) throws the same error, numbered 11.
    EXPECT_EQ(errorOf([&] { m_bar->init(0); }), 11);
}

TEST_F(VinkoBarTest, AProgressFigureGrowsTheFillWithinTheControl)
{
    const struct
    {
        int maximum, figure;
        std::int64_t fill;
    } cases[] = {
        {100, 0, 15},  {100, 1, 45},      {100, 50, 1515},    {100, 100, 3015},
        {100, -1, 15}, {100, 1000, 3060}, {0, INT_MAX, 3060}, {-3, 2, 0},
    };
    // In range the fill is 15 plus figure / maximum of 3000 twips, so 50 of 100 gives 1515; the
    // table fixes the results out of range, such as 3060 for 1000 of 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + ": " + std::to_string(c.figure));
        call("setMax", {c.maximum});
        call("SetValue", {c.figure});
        EXPECT_EQ(m_bar->fillWidth(), c.fill);
        expectFillShown(int(c.fill));
        call("setMax", {c.maximum});
        // A second argument is accepted and ignored.
        call("SetValue", {c.figure, QStringLiteral("ignored")});
        EXPECT_EQ(m_bar->fillWidth(), c.fill);
    }
}

TEST_F(VinkoBarTest, NoOtherNameAnswers)
{
    const struct
    {
        const char* name;
        QVariantList args;
        std::int32_t error;
    } cases[] = {
        {"Reset", {}, 438},     {"Value", {}, 438},     {"Max", {3}, 438},
        {"StepValue", {}, 438}, {"fillWidth", {}, 438}, {"SetValue", {1, 2, 3}, 450},
        {"init", {}, 450},      {"INIT", {4}, 0},       {"SETVALUE", {1}, 0},
    };
    // Unknown names fail with 438 and a wrong argument count with 450, while a known name written
    // in another case still answers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { call(c.name, c.args); }), c.error);
    }
}

} // namespace
} // namespace zrv::test
