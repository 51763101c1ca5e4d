#pragma once

#include <QLabel>

namespace zrv::setup {

// An image without a picture that answers a click: a hidden hot spot of a page.
class HotSpot : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace zrv::setup
