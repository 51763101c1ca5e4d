#include "pages/PageControls.h"

#include "Twips.h"

#include <QLabel>

namespace zrv::setup {

void setPageColour(QWidget* page, const QColor& colour)
{
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, colour);
    page->setPalette(colours);
    page->setAutoFillBackground(true);
}

QLabel* designLabel(QWidget* page, const char* name, const QRect& twips, const QString& text)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(label, twips);
    return label;
}

void setBoldFont(QLabel* label, qreal pointSize)
{
    QFont font = label->font();
    font.setBold(true);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    label->setFont(font);
}

} // namespace zrv::setup
