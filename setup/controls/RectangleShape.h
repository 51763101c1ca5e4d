#pragma once

#include <QColor>
#include <QWidget>

namespace zrv {

// A rectangle shape of a design: a solid border of a width in pixels, drawn inside
// its rectangle, around a solid fill.
class RectangleShape : public QWidget
{
    Q_OBJECT

public:
    RectangleShape(const QString& name, QColor border, int borderPixels, QColor fill,
                   QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_border;
    int m_borderPixels;
    QColor m_fill;
};

} // namespace zrv
