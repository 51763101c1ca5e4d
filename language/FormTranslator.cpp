#include "FormTranslator.h"

#include "ControlKind.h"
#include "EngineErrors.h"
#include "com/Automation.h"
#include "com/QObjectDispatch.h"

namespace zrv {
namespace {

const QObject* requireForm(IDispatch* aForm)
{
    if (!aForm)
        throw EngineError::objectNotSet();
    const QObject* form = QObjectDispatch::objectOf(aForm);
    if (!form || !form->isWidgetType())
        throw EngineError::typeMismatch();
    return form;
}

// The widgets a skinned control is made of (its caption label) are its own, not
// controls of the form, although the form's collection lists every widget below it.
bool isPartOfControl(IDispatch* control, const QObject* form)
{
    const QObject* object = QObjectDispatch::objectOf(control);
    for (const QObject* parent = object ? object->parent() : nullptr; parent && parent != form;
         parent = parent->parent())
        if (declaresInterface(parent))
            return true;
    return false;
}

void translateControl(IDispatch* control, const WordLookup& getWord)
{
    const ControlKind kind = getControlKind(control);
    if (kind == ControlKind::None)
        return;
    const QString text = getWord(getProperty(control, QStringLiteral("Name")).toString());
    switch (kind) {
    case ControlKind::SkinnedButton:
        setProperty(control, QStringLiteral("Text"), text);
        break;
    case ControlKind::SkinnedLabel:
        callByName(control, QStringLiteral("SetText"), QVariantList{text}, DISPATCH_METHOD);
        break;
    default:
        // The caption of a standard Qt label or button is its "text" property.
        setProperty(control, QStringLiteral("text"), text);
        break;
    }
}

} // namespace

void translateForm(IDispatch* aForm, const WordLookup& getWord)
{
    const QObject* form = requireForm(aForm);
    const ComPtr<IDispatch> controls = toDispatch(getProperty(aForm, QStringLiteral("Controls")));
    const int count = getProperty(controls.get(), QStringLiteral("Count")).toInt();
    for (int index = 0; index < count; ++index) {
        const ComPtr<IDispatch> control =
            toDispatch(callByName(controls.get(), QStringLiteral("Item"), QVariantList{index}));
        if (!isPartOfControl(control.get(), form))
            translateControl(control.get(), getWord);
    }
}

} // namespace zrv
