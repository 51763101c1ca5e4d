#pragma once

namespace zrv {

// Installs the Qt Widgets window system for the rest of the process: message boxes
// become modal QMessageBoxes on a real screen, and the machine sees the process's
// top-level widgets as its windows. Call once the QApplication exists.
void installQtWindowSystem();

} // namespace zrv
