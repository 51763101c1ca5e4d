/*
 * Acts on widgets as a person would, once takesInput finds the control shown and enabled. Clicks
 * and keys are sent with QCoreApplication::sendEvent, so the handlers have run when a call
 * returns; a list choice goes through the combo box's own API.
 */
#include "unattended/ControlGestures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace zrv::setup {
namespace {

void sendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

bool takesInput(const QWidget* control)
{
    return control && control->isVisible() && control->isEnabled();
}

} // namespace

void clickControl(QWidget* control)
{
    if (!takesInput(control))
        return;
    const QPoint centre = control->rect().center();
    QWidget* part = control->childAt(centre);
    // The child under the centre gets the event, since that is what a real click would hit; the
    // QPointer becomes null if the press destroys it.
    QPointer<QWidget> target = part ? part : control;
    const QPoint local = target->mapFrom(control, centre);
    sendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
    // The press may have been the whole click: a page that went takes its controls along.
    if (target)
        sendMouse(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
}

void typeText(QLineEdit* box, const QString& text)
{
    if (!takesInput(box))
        return;
    box->setFocus(Qt::OtherFocusReason);
    // Ctrl+A and Delete clear the old text; each character is then sent as a key event with key 0
    // and the character as its text.
    sendKey(box, Qt::Key_A, Qt::ControlModifier);
    sendKey(box, Qt::Key_Delete, Qt::NoModifier);
    for (const QChar c : text)
        sendKey(box, 0, Qt::NoModifier, QString(c));
}

bool chooseItem(QComboBox* list, int index)
{
    if (!takesInput(list) || index < 0 || index >= list->count())
        return false;
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted here for handlers that react only
    // to a user's choice.
    emit list->activated(index);
    return true;
}

bool chooseItem(QComboBox* list, const QString& item)
{
    return list && chooseItem(list, list->findText(item));
}

} // namespace zrv::setup
