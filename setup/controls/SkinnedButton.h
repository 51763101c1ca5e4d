#pragma once

#include <QPalette>
#include <QRect>
#include <QWidget>

class QLabel;

namespace zrv {

class HoverTracker;
class Picture;

// The setup program's push button: a left cap "Image1", a stretched middle strip
// "center" and a right cap "right" behind the caption "Label1". It fits its width to
// the caption and shows the caption bold while the pointer is over it or while it has
// the focus (one bold state for both). A click on the caption or the strip, or the
// Enter key, raises Click; the caps, other keys and the second click of a double
// click raise nothing. Geometry is kept in twips, as designed.
class SkinnedButton : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ComInterface", "{3595AEE3-C0F5-4714-B46C-31076632849C}")
    Q_PROPERTY(QString Text READ text WRITE setText)

public:
    // Writing appends one blank to the caption; reading gives the caption as it is.
    QString text() const;
    void setText(const QString& text);

    int twipsWidth() const { return m_width; }

public slots:
    void setBold(bool bold);
    void setColor();

signals:
    void Click();

protected:
    // Twips; the pictures are named <artwork>_left, _center and _right.
    struct Design
    {
        QSize control;
        QRect left, center, right;
        QPoint caption;
        QPalette::ColorRole background;
        const char* artwork;
    };

    SkinnedButton(const Design& design, QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void relayout();
    void place();
    void onPartClicked(QWidget* part, bool secondOfDoubleClick);

    Picture* m_left;
    Picture* m_center;
    Picture* m_right;
    QLabel* m_caption;
    QRect m_leftTwips, m_centerTwips, m_rightTwips;
    QPoint m_captionTwips;
    int m_width;
    int m_height;
};

} // namespace zrv
