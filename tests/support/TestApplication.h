#pragma once

#include <QApplication>

namespace zrv::test {

// The process's widget application, made on the first call and kept to the end; on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise, so no test needs a screen.
QApplication& application();

} // namespace zrv::test
