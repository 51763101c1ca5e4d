#pragma once

#include <QWidget>

class QLabel;

namespace zrv {

// The info bubble beside the install page's more-information links: a framed white
// box "Shape1" with the wrapped text "Label2". A click on the text raises Click.
class VinkoBull : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{1E28A1A3-19CB-4C30-8034-8D41072D704A}")

public:
    explicit VinkoBull(QWidget* parent = nullptr);

public slots:
    void setLabel(const QString& aString);

signals:
    void Click();

private:
    QLabel* m_text;
};

} // namespace zrv
