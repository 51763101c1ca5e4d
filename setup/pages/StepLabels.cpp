/*
 * Builds the layout that the step pages share. The constructor adds a painted background, the logo
 * and four step labels, and colours the current step. load() then fills in the dictionary texts
 * and stretches the background. All vertical positions come from the page's height in twips,
 * counting up from its bottom edge, so the step labels, the row of buttons and the white band all
 * move with the page's height.
 */
#include "pages/StepLabels.h"

#include "Twips.h"
#include "pages/GuardedLoad.h"
#include "pages/Page.h"
#include "pages/PageControls.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace zrv::setup {
namespace {

// The brand's light blue, which the service's pages share.
const QColor BrandLightBlue(0xdc, 0xeb, 0xf8);
const QColor CurrentStepColour(0x1b, 0x3a, 0x5c);
const QColor OtherStepColour(135, 158, 178);
const QColor BandEdge(0x9c, 0xba, 0xd6);

// The bottom edge of the page that the background leaves uncovered.
constexpr int UncoveredBottom = 250;
// All these lengths are in twips.
constexpr int Margin = 360;
constexpr int StepsHeight = 300;
constexpr int StepsAboveUncovered = 120;
constexpr int ButtonHeight = 330;
constexpr int ButtonsAboveSteps = 150;
constexpr int BandAboveButtons = 180;

struct StepDesign
{
    const char* name;
    const char* text;
};

// The entries of this table line up with the slots of m_steps by index, so the two must keep the
// same count.
constexpr StepDesign Steps[] = {{"lblWelcome", "Welcome"},
                                {"lblSignUp", "sign up"},
                                {"lblSetup", "set up"},
                                {"lblSuccess", "success"}};

// The stretched background picture: the light blue, fading in from white under the
// logo, above a white band that holds the buttons and the step labels.
class Background : public QWidget
{
public:
    Background(QWidget* page, int bandTop) : QWidget(page), m_bandTop(bandTop) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The top quarter is white, then blends to light blue by the halfway point; below that the
        // gradient's padding keeps the light blue down to the band. The band is white, and a line
        // in BandEdge marks its top.
        QPainter painter(this);
        const QRect blue(0, 0, width(), m_bandTop);
        QLinearGradient fade(blue.topLeft(), blue.bottomLeft());
        fade.setColorAt(0, Qt::white);
        fade.setColorAt(0.25, Qt::white);
        fade.setColorAt(0.5, BrandLightBlue);
        painter.fillRect(blue, fade);
        painter.fillRect(QRect(0, m_bandTop, width(), height() - m_bandTop), Qt::white);
        painter.setPen(BandEdge);
        painter.drawLine(0, m_bandTop, width(), m_bandTop);
    }

private:
    int m_bandTop;
};

int stepsTop(const Page& page)
{
    // For example, a 4000-twip page gives 4000-250-120-300 = 3330 for the steps, and buttonsTop
    // gives 3330-150-330 = 2850. The band then starts at 2850-180 = 2670.
    return page.twipsHeight() - UncoveredBottom - StepsAboveUncovered - StepsHeight;
}

int buttonsTop(const Page& page)
{
    return stepsTop(page) - ButtonsAboveSteps - ButtonHeight;
}

} // namespace

// The band top is converted to pixels once, from the page's height at construction.
StepLabels::StepLabels(Page& page, const WizardLanguage& words, WizardStep current)
    : m_page(page), m_words(words),
      m_background(new Background(&page, twipsToPixels(buttonsTop(page) - BandAboveButtons)))
{
    // The skinned buttons fill their surroundings with white: the band they stand on.
    setPageColour(&page, Qt::white);

    // The background is created before the logo and the labels, so as a sibling made earlier it is
    // stacked below them.
    m_background->setObjectName(QStringLiteral("Image1"));
    m_logo = designLabel(&page, "Logo_Zorva", QRect(Margin, 240, 2400, 900), QString());

    // For example, a 6000-twip page gives (6000-720)/4 = 1320 per column, so labels start at 360,
    // 1680, 3000 and 4320. Any remainder from the division is left at the right.
    const int columnWidth = (page.twipsWidth() - 2 * Margin) / int(m_steps.size());
    for (int i = 0; i < int(m_steps.size()); ++i) {
        QLabel* step =
            designLabel(&page, Steps[i].name,
                        QRect(Margin + i * columnWidth, stepsTop(page), columnWidth, StepsHeight),
                        QString::fromLatin1(Steps[i].text));
        step->setAlignment(Qt::AlignCenter);
        setBoldFont(step);
        QPalette text = step->palette();
        // Only the label whose index equals the current step gets CurrentStepColour.
        text.setColor(QPalette::WindowText,
                      i == int(current) ? CurrentStepColour : OtherStepColour);
        step->setPalette(text);
        m_steps[i] = step;
    }
}

void StepLabels::load()
{
    showBrandLogo(m_words, m_logo);
    for (QLabel* step : m_steps)
        showOwnWord(m_words, step);
    // The background covers the page except the UncoveredBottom strip; update() repaints it at the
    // new size.
    placeTwips(m_background,
               QRect(0, 0, m_page.twipsWidth(), m_page.twipsHeight() - UncoveredBottom));
    m_background->update();
}

int StepLabels::buttonTop() const
{
    return buttonsTop(m_page);
}

} // namespace zrv::setup
