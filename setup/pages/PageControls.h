#pragma once

#include "Twips.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPixmap;

namespace zrv::setup {

// Fills the page with a plain colour, which its skinned controls take as theirs.
void setPageColour(QWidget* page, const QColor& colour);

// A label of a page at its design rectangle (twips); the text shows as Qt finds it
// (plain or rich), aligned as a label's default.
QLabel* pageLabel(QWidget* page, const QString& name, const QRect& twips, const QString& text = {});

// A label of a page, placed at its design rectangle (twips) with its design text, shown
// as plain text from the top left.
QLabel* designLabel(QWidget* page, const char* name, const QRect& twips, const QString& text);

// A picture of a page, stretched to its design rectangle (twips).
QLabel* pictureLabel(QWidget* page, const QString& name, const QPixmap& picture,
                     const QRect& twips);

// The colour of a control's text.
void setTextColour(QWidget* control, const QColor& colour);

// A label's font made bold, at a point size when one is given.
void setBoldFont(QLabel* label, qreal pointSize = 0);

// A skinned button of a page at its design position (twips) with its design text.
template <class Button>
Button* designButton(QWidget* page, const char* name, const QPoint& twips, const QString& text)
{
    auto* button = new Button(page);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->move(twipsToPixels(twips.x()), twipsToPixels(twips.y()));
    return button;
}

} // namespace zrv::setup
