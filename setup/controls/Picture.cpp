/*
 * Paints a named part's pixmap scaled to its widget's rectangle, and stops mouse events at the
 * part instead of passing them to its parent.
 */
#include "Picture.h"

#include <QPainter>

namespace zrv {

Picture::Picture(const QString& name, const QPixmap& image, QWidget* control)
    : QWidget(control), m_image(image)
{
    setObjectName(name);
    setAttribute(Qt::WA_NoMousePropagation);
}

void Picture::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_image);
}

} // namespace zrv
