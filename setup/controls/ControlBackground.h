#pragma once

#include <QPalette>

class QWidget;

namespace zrv {

// Fills a control with a colour of the system's palette, which it keeps while it is
// disabled: only its text greys.
void fillBackground(QWidget* control, QPalette::ColorRole role);

} // namespace zrv
