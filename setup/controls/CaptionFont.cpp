/*
 * Builds the captions' font at a fixed point size, bold when asked.
 */
#include "CaptionFont.h"

namespace zrv {

QFont captionFont(bool bold)
{
    QFont font(QStringLiteral("Trebuchet MS"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

} // namespace zrv
