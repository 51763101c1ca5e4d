/*
 * Builds the info bubble: a framed rectangle with a wrapped plain-text label set inside it, placed
 * and sized in twips, and turns clicks on the label into the Click signal.
 */
#include "VinkoBull.h"

#include "CaptionFont.h"
#include "PartClicks.h"
#include "RectangleShape.h"
#include "Twips.h"

#include <QLabel>

namespace zrv {

VinkoBull::VinkoBull(QWidget* parent) : QWidget(parent)
{
    auto* shape =
        new RectangleShape(QStringLiteral("Shape1"), QColor(104, 184, 255), 2, Qt::white, this);
    placeTwips(shape, QRect(105, 150, 2415, 2730));
    m_text = new QLabel(
        QStringLiteral("SetupLabelOption1 - SetupLabelOption2 - SetupLabelOption3 -"), this);
    m_text->setObjectName(QStringLiteral("Label2"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(captionFont());
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(m_text, QRect(165, 195, 2295, 2625));
    resize(twipsToPixels(2565), twipsToPixels(2970));

    // Only the label is watched for clicks, so a click on the frame around it raises nothing.
    auto* clicks = new PartClicks(this, {m_text});
    connect(clicks, &PartClicks::clicked, this, [this](QWidget*, bool secondOfDoubleClick) {
        // The second press of a double click is dropped, so a double click raises Click once.
        if (!secondOfDoubleClick)
            emit Click();
    });
}

void VinkoBull::setLabel(const QString& aString)
{
    m_text->setText(aString);
}

} // namespace zrv
