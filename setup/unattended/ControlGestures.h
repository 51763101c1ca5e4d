#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zrv::setup {

// What a person does with a control, delivered as the window system would deliver it:
// events reach the control, so that a disabled or hidden one does nothing, as it would
// for the person.

// A left click in the middle of the control, on whatever part of it lies there.
void clickControl(QWidget* control);
// Replaces the text of a text box key by key.
void typeText(QLineEdit* box, const QString& text);
// Picks the list's item of this text, as a choice from its drop-down; false when the
// list has no such item or takes no choice.
bool chooseItem(QComboBox* list, const QString& item);
bool chooseItem(QComboBox* list, int index);

} // namespace zrv::setup
