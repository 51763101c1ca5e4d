#pragma once

#include <QList>
#include <QObject>

class QPoint;
class QWidget;

namespace zrv {

// The hover effect of a skinned control, by the window system's pointer events. A
// pointer movement over the control's surface or one of the given parts, with no mouse
// button held and the control enabled, starts following the pointer: its entering the
// control's rectangle on the screen, edges included, is reported once; its leaving the
// control is reported once and ends the following.
class HoverTracker : public QObject
{
    Q_OBJECT

public:
    HoverTracker(QWidget* control, const QList<QWidget*>& parts);

    bool isHovering() const { return m_hovering; }
    // Between the movement that started the hover and the pointer's leaving.
    bool isTracking() const { return m_tracking; }
    // The pointer at a position on the screen.
    void pointerAt(const QPoint& pointer);

signals:
    void entered();
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave();

    QWidget* m_control;
    bool m_tracking = false;
    bool m_hovering = false;
};

} // namespace zrv
