/*
 * Builds the plain wizard button from the "button" artwork: the control size, the left, center and
 * right pieces, the caption offset and a Base-role background.
 */
#include "VinkoButton.h"

namespace zrv {

VinkoButton::VinkoButton(QWidget* parent)
    : SkinnedButton({.control = {270, 330},
                     .left = {0, 0, 75, 300},
                     .center = {45, 0, 15, 300},
                     .right = {180, 0, 75, 300},
                     .caption = {90, 45},
                     .background = QPalette::Base,
                     .artwork = "button"},
                    parent)
{
}

} // namespace zrv
