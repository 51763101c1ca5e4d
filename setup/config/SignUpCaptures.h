#pragma once

#include <QList>

namespace zrv::setup {

// What the web sign-up's Next takes from a page before it moves on.
enum class SignUpCapture { Password, Address };

// Next on a sign-up page: the captures, in order, and whether the sign-up is over (the
// last page: the wizard leaves for the confirmation instead of submitting the page).
struct NextStepPlan
{
    QList<SignUpCapture> captures;
    bool leavesSignUp = false;
};

// The plan for the page numbered currentStep of totalSteps (the service numbers its
// pages in tenths: "3.1") in a sign-up of the registration type.
NextStepPlan nextStepPlan(float currentStep, float totalSteps, qint16 registrationType);

} // namespace zrv::setup
