#pragma once

#include <QString>

class QMessageBox;

namespace zrv {

// Makes box the message box of this text, style (MsgBox) and title, as the window
// system shows it; each button answers by its property "answer".
void prepareMessageBox(QMessageBox& box, const QString& text, int style, const QString& title);

// Installs the Qt Widgets window system for the rest of the process: message boxes
// become modal QMessageBoxes on a real screen, and the machine sees the process's
// top-level widgets as its windows. Call once the QApplication exists.
void installQtWindowSystem();

} // namespace zrv
