#pragma once

#include <QVariant>
#include <QWidget>
#include <cstdint>

namespace zrv {

class Picture;

// The progress bar: the fill "Img_progress" grows inside the frame "Image1". Callers
// reach it by name (init, setMax, NextStep, SetValue), the update engine too. Widths
// are in twips; the fill starts at its design width and is cut off at the control's
// right edge when it grows past it.
class VinkoBar : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{3327DD88-B732-48F0-9352-79A9853B5007}")

public:
    explicit VinkoBar(QWidget* parent = nullptr);

    std::int64_t fillWidth() const { return m_fill; }
    std::int32_t maxValue() const { return m_maxValue; }
    std::int32_t stepValue() const { return m_stepValue; }

public slots:
    // aMaxValue steps fill the bar: a step is 3015 twips / aMaxValue. 0 fails with
    // "Division by zero" (11) after the fill and MaxValue have been reset.
    void init(int aMaxValue);
    // For figures 0 to setaMaxValue: a step is 3015 twips / (setaMaxValue + 1); -1 fails
    // as init(0) does.
    void setMax(int setaMaxValue);
    void NextStep();
    // Advances by a figure: value steps, a negative figure counting as none. The fill
    // stays within the control.
    void SetValue(int value);
    void SetValue(int value, const QVariant& unused);

private:
    void restart(std::int32_t maxValue, std::int64_t steps);
    void setFill(std::int64_t width);

    Picture* m_progress;
    std::int64_t m_fill;
    std::int32_t m_maxValue = 0;
    std::int32_t m_stepValue = 0;
};

} // namespace zrv
