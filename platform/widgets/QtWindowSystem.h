#pragma once

#include <QString>
#include <memory>

class QCoreApplication;
class QMessageBox;

namespace zrv {

// Makes box the message box of this text, style (MsgBox) and title, as the window
// system shows it; each button answers by its property "answer".
void prepareMessageBox(QMessageBox& box, const QString& text, int style, const QString& title);

// Installs the Qt Widgets window system for the rest of the process: message boxes
// become modal QMessageBoxes on a real screen, and the machine sees the process's
// top-level widgets as its windows. Call once the QApplication exists.
void installQtWindowSystem();

// The application of a program that reports in message boxes: where boxes are wanted
// and a display is named, a widget application with the Qt window system installed,
// whose boxes a person sees; else a core application, whose boxes go to stderr.
std::unique_ptr<QCoreApplication> boxReportingApplication(int& argc, char** argv, bool boxesWanted);

} // namespace zrv
