#pragma once

#include "com/ComInterfaces.h"

class QObject;

namespace zrv {

// The kinds of control a form translation gives a text, in the order they are tested.
enum class ControlKind {
    None = 0,
    SkinnedButton = 1, // answers SkinnedButtonInterface; its property "Text"
    Label = 2,         // a standard label; its caption
    SkinnedLabel = 3,  // answers SkinnedLabelInterface; its method "SetText"
    CommandButton = 4, // a standard push button; its caption
};

// The interfaces of the skinned controls' own control library, which the controls
// declare themselves (Q_CLASSINFO "ComInterface").
constexpr Guid SkinnedButtonInterface = Guid::literal("{3595AEE3-C0F5-4714-B46C-31076632849C}");
constexpr Guid SkinnedLabelInterface = Guid::literal("{71FC7AC1-F4B0-4071-955F-9B8941BAEE91}");

// Whether the object's class declares a component interface of its own: a control of
// a control library rather than a standard control of the window system.
bool declaresInterface(const QObject* object);

// A control of a form reached through automation. A control whose request fails
// counts as not of that kind.
ControlKind getControlKind(IDispatch* control);

} // namespace zrv
