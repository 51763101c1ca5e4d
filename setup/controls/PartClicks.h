#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace zrv {

// Clicks on the parts of a skinned control, as the window system reports them to
// each part: the left button pressed and released over the same part. The second
// click of a double click comes flagged; a control that has no use for double
// clicks ignores it, so a double click counts once there. The parts' left-button
// events end here.
class PartClicks : public QObject
{
    Q_OBJECT

public:
    PartClicks(QObject* owner, const QList<QWidget*>& parts);

signals:
    void clicked(QWidget* part, bool secondOfDoubleClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_pressed;
    bool m_doubleClick = false;
};

} // namespace zrv
