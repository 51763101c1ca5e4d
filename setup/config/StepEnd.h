#pragma once

namespace zrv::setup {

// What a back-end step leaves its page to do once the step's messages have been shown.
enum class StepEnd {
    GoOn,
    // A fatal condition: the page ends the program.
    EndProgram,
};

} // namespace zrv::setup
