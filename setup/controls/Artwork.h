#pragma once

#include <QPixmap>

namespace zrv {

// A picture of the skinned controls, compiled into this library: "button_left",
// "check_ticked", "bar_fill"... Drawn at twice the design's pixel size.
QPixmap artwork(const char* name);

} // namespace zrv
