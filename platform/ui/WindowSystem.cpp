/*
 * Keeps the process's one installed window system in a file-local pointer, null until set.
 */
#include "ui/WindowSystem.h"

namespace zrv {
namespace {

WindowSystem* g_windowSystem = nullptr;

} // namespace

WindowSystem* windowSystem()
{
    return g_windowSystem;
}

void setWindowSystem(WindowSystem* system)
{
    g_windowSystem = system;
}

} // namespace zrv
