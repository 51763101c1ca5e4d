#pragma once

#include <QList>
#include <QString>

class QObject;

namespace zrv {

// What the machine's own services (message boxes, window counts) ask of the window
// system. The core has none: a process with windows installs the widgets library's
// (installQtWindowSystem), and until then boxes go to stderr and no window exists.
class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // True when a modal window can be shown to a person (a real screen, not offscreen).
    virtual bool hasDisplay() const = 0;
    // Shows a modal box and returns the answer chosen (a MsgBox answer).
    virtual int showMessageBox(const QString& text, int style, const QString& title) = 0;
    // The top-level windows, in the order the window system keeps them.
    virtual QList<QObject*> topLevelWindows() const = 0;
};

// The installed window system, or null. One per process, installed for its lifetime.
WindowSystem* windowSystem();
void setWindowSystem(WindowSystem* system);

} // namespace zrv
