/*
 * Keeps the left-button events of each part. A press or double click records the part, and the
 * release emits clicked only when it lands on that same part.
 */
#include "PartClicks.h"

#include <QMouseEvent>
#include <QWidget>

namespace zrv {

PartClicks::PartClicks(QObject* owner, const QList<QWidget*>& parts) : QObject(owner)
{
    for (QWidget* part : parts)
        part->installEventFilter(this);
}

bool PartClicks::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    auto* part = static_cast<QWidget*>(watched);
    // A double click arrives in place of the second press, so it records the part as well and
    // flags it.
    if (type != QEvent::MouseButtonRelease) {
        m_pressed = part;
        m_doubleClick = type == QEvent::MouseButtonDblClick;
        return true;
    }
    // The release position is in the part's own coordinates. A release outside the pressed part
    // clears the state without a click.
    const bool click = m_pressed == part && part->rect().contains(mouse->position().toPoint());
    const bool second = m_doubleClick;
    m_pressed = nullptr;
    m_doubleClick = false;
    if (click)
        emit clicked(part, second); // may close or destroy the control: nothing after it
    return true;
}

} // namespace zrv
