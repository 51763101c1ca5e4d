/*
 * Paints a bordered rectangle: the border colour over the whole area, then the fill over it, inset
 * by the border width.
 */
#include "RectangleShape.h"

#include <QPainter>

namespace zrv {

RectangleShape::RectangleShape(const QString& name, QColor border, int borderPixels, QColor fill,
                               QWidget* control)
    : QWidget(control), m_border(border), m_borderPixels(borderPixels), m_fill(fill)
{
    setObjectName(name);
}

void RectangleShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_border);
    // For example, a 2-pixel border on a 100 by 40 rectangle leaves a 96 by 36 fill at (2,2).
    painter.fillRect(
        rect().adjusted(m_borderPixels, m_borderPixels, -m_borderPixels, -m_borderPixels), m_fill);
}

} // namespace zrv
