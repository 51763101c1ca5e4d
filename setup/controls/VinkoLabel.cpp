/*
 * Wraps a plain-text QLabel that resizes to fit whenever its text or weight changes, turning
 * "<br>" into CR LF on the way in.
 */
#include "VinkoLabel.h"

#include "CaptionFont.h"
#include "ControlBackground.h"
#include "Twips.h"

#include <QLabel>

namespace zrv {

VinkoLabel::VinkoLabel(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(QStringLiteral("Label1"), this))
{
    fillBackground(this, QPalette::Base);
    resize(twipsToPixels(6780), twipsToPixels(3555));
    m_text->setObjectName(QStringLiteral("Label1"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(captionFont());
    m_text->adjustSize();
}

void VinkoLabel::setText(QString& aText)
{
    aText.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    m_text->setText(aText);
    m_text->adjustSize();
}

void VinkoLabel::setText(const QString& aText)
{
    // Works on a copy so that a by-name caller's string stays as it was passed.
    QString text = aText;
    setText(text);
}

void VinkoLabel::setBold(bool aValue)
{
    // Bold text takes more room, so the label is resized after the font change.
    m_text->setFont(captionFont(aValue));
    m_text->adjustSize();
}

} // namespace zrv
