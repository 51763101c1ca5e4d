#include "ControlKind.h"

#include "com/ComPtr.h"
#include "com/QObjectDispatch.h"

#include <QMetaClassInfo>
#include <cstring>

namespace zrv {
namespace {

bool answers(IDispatch* control, const Guid& iid)
{
    return bool(ComPtr<IDispatch>(control).query<IUnknown>(iid));
}

// A skinned control built on a Qt label is not a standard label. The class is asked
// by name, so that the engine's logic needs no widgets library.
bool isStandard(IDispatch* control, const char* widgetClass)
{
    const QObject* object = QObjectDispatch::objectOf(control);
    return object && object->inherits(widgetClass) && !declaresInterface(object);
}

} // namespace

bool declaresInterface(const QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->classInfoCount(); ++i)
        if (std::strcmp(meta->classInfo(i).name(), QObjectDispatch::InterfaceClassInfo) == 0)
            return true;
    return false;
}

ControlKind getControlKind(IDispatch* control)
{
    if (answers(control, SkinnedButtonInterface))
        return ControlKind::SkinnedButton;
    if (isStandard(control, "QLabel"))
        return ControlKind::Label;
    if (answers(control, SkinnedLabelInterface))
        return ControlKind::SkinnedLabel;
    if (isStandard(control, "QPushButton"))
        return ControlKind::CommandButton;
    return ControlKind::None;
}

} // namespace zrv
