#include "HoverTracker.h"

#include <QMouseEvent>
#include <QWidget>

namespace zrv {

namespace {

// A window's rectangle on the screen runs from its left edge to left + width, and
// the test counts both edges in.
bool withinEdges(const QWidget& control, const QPoint& pointer)
{
    const QPoint origin = control.mapToGlobal(QPoint(0, 0));
    return pointer.x() >= origin.x() && pointer.x() <= origin.x() + control.width() &&
           pointer.y() >= origin.y() && pointer.y() <= origin.y() + control.height();
}

} // namespace

HoverTracker::HoverTracker(QWidget* control, const QList<QWidget*>& parts)
    : QObject(control), m_control(control)
{
    QList<QWidget*> watched = parts;
    watched.append(control);
    for (QWidget* widget : watched) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

void HoverTracker::pointerAt(const QPoint& pointer)
{
    const bool inside = withinEdges(*m_control, pointer);
    if (inside && !m_hovering) {
        m_hovering = true;
        emit entered();
    } else if (!inside && m_hovering) {
        leave();
    }
}

void HoverTracker::leave()
{
    m_tracking = false;
    if (m_hovering) {
        m_hovering = false;
        emit left();
    }
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!m_tracking && move->buttons() == Qt::NoButton && m_control->isEnabled())
            m_tracking = true;
        if (m_tracking)
            pointerAt(move->globalPosition().toPoint());
    } else if (event->type() == QEvent::Leave && watched == m_control) {
        // The window system leaves the control when the pointer is off every part of it.
        leave();
    }
    return false;
}

} // namespace zrv
