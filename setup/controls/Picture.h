#pragma once

#include <QPixmap>
#include <QWidget>

namespace zrv {

// A picture part of a skinned control, named as the control's design names it. It
// shows its image stretched to its rectangle, and keeps the mouse events that reach
// it: a control reacts to each of its parts by name, never to a part's events
// passed on to the control's own surface.
class Picture : public QWidget
{
    Q_OBJECT

public:
    Picture(const QString& name, const QPixmap& image, QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
};

} // namespace zrv
