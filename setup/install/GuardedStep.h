#pragma once

#include <QString>

#include <functional>

namespace zrv::setup {

// Runs one step of the install run. A step that fails (throws) is traced with its name
// and what went wrong, and the run goes on with the next; true when it ended normally.
bool runGuarded(const QString& step, const std::function<void()>& action);

} // namespace zrv::setup
