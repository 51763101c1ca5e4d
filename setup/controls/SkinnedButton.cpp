/*
 * Builds the push button from three artwork pictures and a caption label, with all geometry in
 * twips placed through place. Hover and focus both toggle the caption's boldness. Each toggle
 * re-measures the caption and, through relayout, recomputes the strip, the right cap and the
 * width. Part clicks and the Enter keys raise Click.
 */
#include "SkinnedButton.h"

#include "Artwork.h"
#include "CaptionFont.h"
#include "ControlBackground.h"
#include "HoverTracker.h"
#include "PartClicks.h"
#include "Picture.h"
#include "Twips.h"

#include <QKeyEvent>
#include <QLabel>

namespace zrv {

namespace {

// The strip reaches this far past the caption on the left of the right cap.
constexpr int StripOverCaption = 30;

Picture* picture(const char* name, const char* artwork, const char* side, QWidget* control)
{
    // With artwork "button" and side "left", the picture loaded is "button_left".
    return new Picture(QString::fromLatin1(name),
                       zrv::artwork((QByteArray(artwork) + '_' + side).constData()), control);
}

} // namespace

SkinnedButton::SkinnedButton(const Design& design, QWidget* parent)
    : QWidget(parent), m_left(picture("Image1", design.artwork, "left", this)),
      m_center(picture("center", design.artwork, "center", this)),
      m_right(picture("right", design.artwork, "right", this)),
      m_caption(new QLabel(QStringLiteral("0"), this)), m_leftTwips(design.left),
      m_centerTwips(design.center), m_rightTwips(design.right), m_captionTwips(design.caption),
      m_width(design.control.width()), m_height(design.control.height())
{
    fillBackground(this, design.background);
    setFocusPolicy(Qt::StrongFocus);
    m_caption->setObjectName(QStringLiteral("Label1"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(captionFont());
    m_caption->adjustSize();
    // The first placement uses the design's rectangles as given; only relayout derives them from
    // the caption.
    place();

    // The caps are watched too, so hovering them bolds the caption, although clicks on them raise
    // nothing.
    auto* hover = new HoverTracker(this, {m_left, m_center, m_right, m_caption});
    connect(hover, &HoverTracker::entered, this, [this] { setBold(true); });
    connect(hover, &HoverTracker::left, this, [this] { setBold(false); });
    auto* clicks = new PartClicks(this, {m_left, m_center, m_right, m_caption});
    connect(clicks, &PartClicks::clicked, this, &SkinnedButton::onPartClicked);
}

QString SkinnedButton::text() const
{
    return m_caption->text();
}

void SkinnedButton::setText(const QString& text)
{
    // The appended blank is measured with the caption, so it widens the button.
    m_caption->setText(text + QLatin1Char(' '));
    relayout();
}

void SkinnedButton::setBold(bool bold)
{
    m_caption->setFont(captionFont(bold));
    relayout();
}

void SkinnedButton::setColor()
{
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, QColor(188, 203, 1));
    m_caption->setPalette(palette);
}

void SkinnedButton::relayout()
{
    m_caption->adjustSize();
    // With a caption 60 pixels wide at 96 dpi, the caption is 900 twips and the strip 930. The
    // right cap starts 900 twips past the strip's left edge, over the strip's last 30. The width
    // becomes 930 plus twice the left cap's width.
    const int caption = pixelsToTwips(m_caption->width());
    m_captionTwips.setX(m_leftTwips.width());
    m_centerTwips.setWidth(caption + StripOverCaption);
    m_rightTwips.moveLeft(m_centerTwips.x() + caption);
    m_width = m_centerTwips.width() + 2 * m_leftTwips.width();
    place();
}

void SkinnedButton::place()
{
    placeTwips(m_left, m_leftTwips);
    placeTwips(m_center, m_centerTwips);
    placeTwips(m_right, m_rightTwips);
    // Only the caption's position is set; its size stays as adjustSize left it.
    m_caption->move(twipsToPixels(m_captionTwips.x()), twipsToPixels(m_captionTwips.y()));
    resize(twipsToPixels(m_width), twipsToPixels(m_height));
}

void SkinnedButton::onPartClicked(QWidget* part, bool secondOfDoubleClick)
{
    if (!secondOfDoubleClick && (part == m_caption || part == m_center))
        emit Click();
}

void SkinnedButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit Click();
    else
        QWidget::keyPressEvent(event);
}

void SkinnedButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    setBold(true);
}

void SkinnedButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Focus and hover share one bold state, so losing the focus clears the bold even while the
    // pointer is over the button.
    setBold(false);
}

} // namespace zrv
