/*
 * Builds the yellow button from the "yellow" artwork. It is taller than VinkoButton, cuts its
 * center piece at a different offset and has a HighlightedText-role background.
 */
#include "vinkButtonYellow.h"

namespace zrv {

vinkButtonYellow::vinkButtonYellow(QWidget* parent)
    : SkinnedButton({.control = {270, 405},
                     .left = {0, 0, 75, 345},
                     .center = {75, 0, 15, 345},
                     .right = {180, 0, 75, 345},
                     .caption = {90, 45},
                     .background = QPalette::HighlightedText,
                     .artwork = "yellow"},
                    parent)
{
}

} // namespace zrv
