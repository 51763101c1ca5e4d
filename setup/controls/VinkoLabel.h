#pragma once

#include <QWidget>

class QLabel;

namespace zrv {

// A label whose text may carry "<br>" line breaks; its text "Label1" sizes itself.
class VinkoLabel : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{71FC7AC1-F4B0-4071-955F-9B8941BAEE91}")

public:
    explicit VinkoLabel(QWidget* parent = nullptr);

    // Every "<br>" (lower case) becomes CR LF, in the caller's variable too.
    void setText(QString& aText);
    // The same, for callers by name, whose argument is not written back.
    Q_INVOKABLE void setText(const QString& aText);

public slots:
    void setBold(bool aValue);

private:
    QLabel* m_text;
};

} // namespace zrv
