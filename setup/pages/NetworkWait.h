#pragma once

namespace zrv::setup {

// The service's requests are synchronous; while one waits on the network the windows
// still repaint and timers run, but take no user input, so that nothing a page started
// runs twice. Installed once by the program.
void keepWindowsAliveDuringTransfers();

// True while a request of the program's thread waits on the network.
bool waitingOnNetwork();

} // namespace zrv::setup
