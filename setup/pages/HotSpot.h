#pragma once

#include <QLabel>

namespace zrv::setup {

// A label that answers a click: a page's hidden hot spot (an image without a picture),
// or a link.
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
