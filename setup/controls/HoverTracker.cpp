#include "HoverTracker.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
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
    : QObject(control), m_control(control), m_timer(new QTimer(control))
{
    m_timer->setObjectName(QStringLiteral("timUpdate"));
    m_timer->setInterval(1);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(QCursor::pos()); });
    QList<QWidget*> watched = parts;
    watched.append(control);
    for (QWidget* widget : watched) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

void HoverTracker::tick(const QPoint& pointer)
{
    const bool inside = withinEdges(*m_control, pointer);
    if (inside && !m_hovering) {
        m_hovering = true;
        emit entered();
    } else if (!inside && m_hovering) {
        m_timer->stop();
        m_hovering = false;
        emit left();
    }
}

bool HoverTracker::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton && m_control->isEnabled())
        m_timer->start();
    return false;
}

} // namespace zrv
