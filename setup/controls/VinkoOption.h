#pragma once

#include <QWidget>

namespace zrv {

class Picture;

// The setup program's check box, which also serves as a round option button. It shows
// the topmost visible of its eight pictures, holds one value, toggles it on every click
// (a double click toggles twice) and raises Click after the toggle; it has no caption
// and no key of its own. The highlighted check box shows while the pointer is over it
// and after a click, until the pointer leaves or the focus goes.
class VinkoOption : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{9262FE09-89CC-45E6-9EDD-A0E971BD4029}")
    Q_PROPERTY(bool value READ value WRITE setValue)
    Q_PROPERTY(bool optionMode READ optionMode WRITE setOptionMode)

public:
    explicit VinkoOption(QWidget* parent = nullptr);

    bool value() const { return m_value; }
    // Shows the plain picture of the current mode for v; raises nothing.
    void setValue(bool v);
    bool optionMode() const { return m_optionMode; }
    // Shows both plain pictures of the mode chosen; writing value then settles which.
    void setOptionMode(bool m);

public slots:
    // Shows the highlighted check box for the current value.
    void valueChange();

signals:
    void Click();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onPartClicked(QWidget* part);
    void showHover();
    void showPlain();

    // From the bottom of the stack up; two never-shown pictures lie above them.
    Picture* m_notChecked;
    Picture* m_checked;
    Picture* m_optionNotChecked;
    Picture* m_optionChecked;
    Picture* m_boxFocus;
    Picture* m_boxFocusChecked;
    bool m_value = false;
    bool m_optionMode = false;
};

} // namespace zrv
