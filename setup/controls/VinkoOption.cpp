/*
 * Builds the check box and the option button from a stack of hidden pictures; what shows is the
 * topmost visible one. Pointer entry calls showHover and pointer exit calls showPlain. A click on
 * any part flips the value through onPartClicked, and losing focus drops the highlight. Besides
 * the pictures' visibility, m_value and m_optionMode are the only state, and every visual change
 * is a set of show and hide calls on the shared pictures.
 */
#include "VinkoOption.h"

#include "Artwork.h"
#include "ControlBackground.h"
#include "HoverTracker.h"
#include "PartClicks.h"
#include "Picture.h"
#include "Twips.h"

namespace zrv {

namespace {

constexpr QSize ControlTwips(210, 195);
constexpr QRect PictureTwips(0, 0, 195, 195);

// Pictures are made from the bottom of the stack up, so later ones cover earlier ones.
Picture* picture(const char* name, const char* artwork, QWidget* control)
{
    // A null artwork name gives an empty pixmap; every picture starts hidden at the same
    // rectangle, so visibility alone decides which one shows.
    auto* part = new Picture(QString::fromLatin1(name), artwork ? zrv::artwork(artwork) : QPixmap(),
                             control);
    placeTwips(part, PictureTwips);
    part->hide();
    return part;
}

// Shows one picture and leaves the other as it was; callers hide both first where both may be
// visible.
void showOne(bool which, QWidget* whenTrue, QWidget* whenFalse)
{
    (which ? whenTrue : whenFalse)->show();
}

void showExactly(bool which, QWidget* whenTrue, QWidget* whenFalse)
{
    whenTrue->setVisible(which);
    whenFalse->setVisible(!which);
}

} // namespace

// Members are built in declaration order, which matches the stack from the plain empty box up to
// the ticked highlight.
VinkoOption::VinkoOption(QWidget* parent)
    : QWidget(parent), m_notChecked(picture("ImgNotchecked", "check_empty", this)),
      m_checked(picture("imgChecked", "check_ticked", this)),
      m_optionNotChecked(picture("Img_opionNotCheked", "option_empty", this)),
      m_optionChecked(picture("Img_optionChecked", "option_selected", this)),
      m_boxFocus(picture("box_focus", "check_focus", this)),
      m_boxFocusChecked(picture("box_focusChecked", "check_focus_ticked", this))
{
    picture("ImgOptionFocusnormal", nullptr, this);
    picture("ImgOptionFocuschecked", nullptr, this);
    fillBackground(this, QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    resize(twipsToPixels(ControlTwips.width()), twipsToPixels(ControlTwips.height()));
    m_notChecked->show();

    // The highlighted empty box does not start the hover effect, as designed.
    auto* hover = new HoverTracker(
        this, {m_optionChecked, m_checked, m_optionNotChecked, m_boxFocusChecked, m_notChecked});
    connect(hover, &HoverTracker::entered, this, &VinkoOption::showHover);
    connect(hover, &HoverTracker::left, this, &VinkoOption::showPlain);
    auto* clicks = new PartClicks(this, {this, m_notChecked, m_checked, m_optionNotChecked,
                                         m_optionChecked, m_boxFocus, m_boxFocusChecked});
    connect(clicks, &PartClicks::clicked, this, [this](QWidget* part) { onPartClicked(part); });
}

void VinkoOption::setValue(bool v)
{
    m_value = v;
    // Only the current mode's pair is touched; the other mode's pictures keep their visibility.
    if (m_optionMode)
        showExactly(v, m_optionChecked, m_optionNotChecked);
    else
        showExactly(v, m_checked, m_notChecked);
}

void VinkoOption::setOptionMode(bool m)
{
    m_optionMode = m;
    // Both plain pictures show; the checked one sits higher in the stack and covers the empty one
    // until setValue hides one of them.
    if (m) {
        m_optionChecked->show();
        m_optionNotChecked->show();
    } else {
        m_checked->show();
        m_notChecked->show();
    }
}

void VinkoOption::valueChange()
{
    m_boxFocusChecked->hide();
    m_boxFocus->hide();
    showOne(m_value, m_boxFocusChecked, m_boxFocus);
}

void VinkoOption::onPartClicked(QWidget* part)
{
    setValue(!m_value);
    // Clicks on the option pictures leave the highlight off; a click on any other part shows it.
    if (part != m_optionChecked && part != m_optionNotChecked)
        valueChange();
    emit Click();
}

// The option button has no highlight of its own: it only settles on its value.
void VinkoOption::showHover()
{
    if (m_optionMode) {
        m_optionChecked->hide();
        m_optionNotChecked->hide();
        showOne(m_value, m_optionChecked, m_optionNotChecked);
    } else {
        valueChange();
    }
}

void VinkoOption::showPlain()
{
    if (m_optionMode) {
        showOne(m_value, m_optionChecked, m_optionNotChecked);
        m_checked->hide();
        m_notChecked->hide();
    } else {
        showOne(m_value, m_checked, m_notChecked);
        m_boxFocusChecked->hide();
        m_boxFocus->hide();
    }
}

void VinkoOption::focusOutEvent(QFocusEvent* event)
{
    // The check picture shown here lies below the option pictures in the stack, so in option mode
    // a visible option picture still covers it.
    QWidget::focusOutEvent(event);
    m_boxFocus->hide();
    m_boxFocusChecked->hide();
    showOne(m_value, m_checked, m_notChecked);
}

} // namespace zrv
