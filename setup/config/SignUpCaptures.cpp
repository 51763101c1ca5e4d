#include "config/SignUpCaptures.h"

#include <QtMath>
#include <functional>

namespace zrv::setup {
namespace {

// Steps compared in tenths: a number read from a page is no exact float.
int tenths(float step)
{
    return qRound(step * 10);
}

// The last page, whatever its number, counts as step 5.
constexpr int LastStep = 50;

struct CaptureRule
{
    bool ownNumber; // the rule reads the page's own number, even on the last page
    int step;       // in tenths
    std::function<bool(qint16 type)> forType;
    SignUpCapture capture;
};

const CaptureRule Rules[] = {
    {true, 30, [](qint16) { return true; }, SignUpCapture::Password},
    {false, 20, [](qint16 type) { return type < 3; }, SignUpCapture::Address},
    {false, 30, [](qint16 type) { return type == 1; }, SignUpCapture::Password},
    {false, 31, [](qint16 type) { return type > 1; }, SignUpCapture::Password},
    {false, 32, [](qint16 type) { return type > 1; }, SignUpCapture::Password},
    {false, LastStep, [](qint16 type) { return type == 3; }, SignUpCapture::Address},
    {false, LastStep, [](qint16) { return true; }, SignUpCapture::Address},
};

} // namespace

NextStepPlan nextStepPlan(float currentStep, float totalSteps, qint16 registrationType)
{
    const int current = tenths(currentStep);
    const int step = current == tenths(totalSteps) ? LastStep : current;
    NextStepPlan plan;
    for (const CaptureRule& rule : Rules)
        if ((rule.ownNumber ? current : step) == rule.step && rule.forType(registrationType))
            plan.captures.append(rule.capture);
    plan.leavesSignUp = step == LastStep;
    return plan;
}

} // namespace zrv::setup
