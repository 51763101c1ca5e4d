#pragma once

#include <QList>
#include <QObject>

class QTimer;
class QWidget;

namespace zrv {

// The hover effect of a skinned control, by polling. A pointer movement over the
// control's surface or one of the given parts, with no mouse button held and the
// control enabled, starts the timer "timUpdate" (1 ms). Each tick compares the
// pointer with the control's rectangle on the screen, edges included: entering is
// reported once; leaving is reported once and stops the timer.
class HoverTracker : public QObject
{
    Q_OBJECT

public:
    HoverTracker(QWidget* control, const QList<QWidget*>& parts);

    bool isHovering() const { return m_hovering; }
    // One tick of the timer, for a pointer at a position on the screen.
    void tick(const QPoint& pointer);

signals:
    void entered();
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_control;
    QTimer* m_timer;
    bool m_hovering = false;
};

} // namespace zrv
