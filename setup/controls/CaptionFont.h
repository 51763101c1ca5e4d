#pragma once

#include <QFont>

namespace zrv {

// The font of the controls' captions and texts: Trebuchet MS 8.25 pt, or the
// system's nearest match.
QFont captionFont(bool bold = false);

} // namespace zrv
