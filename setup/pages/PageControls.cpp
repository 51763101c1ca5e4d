/*
 * Helpers that lay out a page's labels from twips rectangles and set colours and fonts. Each label
 * is parented to the page and is freed with it.
 */
#include "pages/PageControls.h"

#include "Twips.h"

#include <QLabel>

namespace zrv::setup {

void setPageColour(QWidget* page, const QColor& colour)
{
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, colour);
    page->setPalette(colours);
    // Without automatic fill, a child widget would not paint its Window colour.
    page->setAutoFillBackground(true);
}

QLabel* pageLabel(QWidget* page, const QString& name, const QRect& twips, const QString& text)
{
    // The page becomes the label's Qt parent and owns it.
    auto* label = new QLabel(text, page);
    label->setObjectName(name);
    placeTwips(label, twips);
    return label;
}

QLabel* designLabel(QWidget* page, const char* name, const QRect& twips, const QString& text)
{
    QLabel* label = pageLabel(page, QLatin1String(name), twips, text);
    // Plain text stops a dictionary word that contains markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* pictureLabel(QWidget* page, const QString& name, const QPixmap& picture, const QRect& twips)
{
    QLabel* label = pageLabel(page, name, twips);
    label->setPixmap(picture);
    // The pixmap is stretched to the label's size, and its aspect ratio is not kept.
    label->setScaledContents(true);
    return label;
}

void setTextColour(QWidget* control, const QColor& colour)
{
    QPalette colours = control->palette();
    colours.setColor(QPalette::WindowText, colour);
    control->setPalette(colours);
}

void setBoldFont(QLabel* label, qreal pointSize)
{
    QFont font = label->font();
    font.setBold(true);
    // A size of zero or less keeps the label's current point size.
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    label->setFont(font);
}

} // namespace zrv::setup
