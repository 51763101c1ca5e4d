#pragma once

namespace zrv::setup {

// True when the process may write to the system folder: a folder made there and
// removed again, through the machine's own check of the user's rights.
bool AdminTest();

} // namespace zrv::setup
