/*
 * Turns a left-button press into Click, then lets QLabel handle the event as well.
 */
#include "pages/HotSpot.h"

#include <QMouseEvent>

namespace zrv::setup {

void HotSpot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Click();
    QLabel::mousePressEvent(event);
}

} // namespace zrv::setup
