/*
 * Draws a progress bar: a frame picture with a fill picture stacked above it, whose width in twips
 * shows the progress. init and setMax reset the fill and derive a step width from a count.
 * NextStep and SetValue widen the fill by steps, and each of them repaints at once.
 */
#include "VinkoBar.h"

#include "Artwork.h"
#include "Picture.h"
#include "Twips.h"
#include "com/ComError.h"

#include <algorithm>
#include <cmath>

namespace zrv {

namespace {

constexpr QRect ControlTwips(0, 0, 3120, 225);
constexpr QRect FillTwips(60, 45, 3000, 135); // at its design width
constexpr std::int64_t StartWidth = 15;
constexpr double FullWidth = 3015;
// As far as the fill can be seen: up to the control's right edge.
constexpr std::int64_t VisibleWidth = ControlTwips.width() - FillTwips.x();

// Limits a fill width to 0 through 3060 twips, the span from the fill's left edge to the frame's
// right edge.
std::int64_t visible(std::int64_t width)
{
    return std::clamp<std::int64_t>(width, 0, VisibleWidth);
}

} // namespace

VinkoBar::VinkoBar(QWidget* parent) : QWidget(parent)
{
    auto* frame = new Picture(QStringLiteral("Image1"), artwork("bar_frame"), this);
    placeTwips(frame, ControlTwips);
    resize(frame->size());
    // Above the frame.
    m_progress = new Picture(QStringLiteral("Img_progress"), artwork("bar_fill"), this);
    setFill(FillTwips.width());
}

void VinkoBar::init(int aMaxValue)
{
    restart(aMaxValue, aMaxValue);
}

void VinkoBar::setMax(int setaMaxValue)
{
    // setMax counts one step more than its maximum. setMax(9) gives 3015 divided by 10, which is
    // 301.5, rounded to a step of 302 twips.
    restart(setaMaxValue, std::int64_t(setaMaxValue) + 1);
}

void VinkoBar::NextStep()
{
    setFill(m_fill + m_stepValue);
    repaint();
}

void VinkoBar::SetValue(int value)
{
    // The value's steps are added to the current fill, not to the start width, and a negative
    // value adds nothing.
    setFill(visible(m_fill + std::int64_t(std::max(value, 0)) * m_stepValue));
    repaint();
}

void VinkoBar::SetValue(int value, const QVariant&)
{
    SetValue(value);
}

void VinkoBar::restart(std::int32_t maxValue, std::int64_t steps)
{
    setFill(StartWidth);
    m_maxValue = maxValue;
    // Steps are zero for init(0) or setMax(-1). The fill has already been reset and the maximum
    // stored when this throws.
    if (steps == 0)
        throw ComError(VbError::DivisionByZero, QStringLiteral("SetupZI.VinkoBar"),
                       QStringLiteral("Division by zero"));
    // Rounds to the nearest, halves to the even neighbour, as the language converts.
    m_stepValue = std::int32_t(std::nearbyint(FullWidth / double(steps)));
}

void VinkoBar::setFill(std::int64_t width)
{
    m_fill = width;
    placeTwips(m_progress,
               QRect(FillTwips.topLeft(), QSize(int(visible(width)), FillTwips.height())));
}

} // namespace zrv
