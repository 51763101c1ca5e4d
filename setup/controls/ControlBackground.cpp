/*
 * Gives a control an opaque fill of one palette role.
 */
#include "ControlBackground.h"

#include <QWidget>

namespace zrv {

void fillBackground(QWidget* control, QPalette::ColorRole role)
{
    QPalette palette = control->palette();
    // Copying the active brush into the disabled group keeps the fill's colour once the control is
    // disabled.
    palette.setBrush(QPalette::Disabled, role, palette.brush(QPalette::Active, role));
    control->setPalette(palette);
    control->setBackgroundRole(role);
    control->setAutoFillBackground(true);
}

} // namespace zrv
