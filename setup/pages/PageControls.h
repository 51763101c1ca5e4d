#pragma once

#include "Twips.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

namespace zrv::setup {

// Fills the page with a plain colour, which its skinned controls take as theirs.
void setPageColour(QWidget* page, const QColor& colour);

// A label of a page, placed at its design rectangle (twips) with its design text.
QLabel* designLabel(QWidget* page, const char* name, const QRect& twips, const QString& text);

// A label's font made bold, at a point size when one is given.
void setBoldFont(QLabel* label, qreal pointSize = 0);

// A skinned button of a page at its design position (twips) with its design text.
template<class Button>
Button* designButton(QWidget* page, const char* name, const QPoint& twips, const QString& text)
{
    auto* button = new Button(page);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->move(twipsToPixels(twips.x()), twipsToPixels(twips.y()));
    return button;
}

} // namespace zrv::setup
