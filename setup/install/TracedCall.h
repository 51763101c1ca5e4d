#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace zrv::setup {

// Runs action where a failure must not stop the wizard: a control keeps its design
// text, a step is recorded as not done. What it throws (a std::exception) is traced as
// "<what>: <reason>" and comes back as the reason; nothing when it ran through.
std::optional<QString> failureOf(const QString& what, const std::function<void()>& action);

// The same, true when the action ran through.
inline bool tracedCall(const QString& what, const std::function<void()>& action)
{
    return !failureOf(what, action);
}

} // namespace zrv::setup
