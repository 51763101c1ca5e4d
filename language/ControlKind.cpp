#include "ControlKind.h"

#include "platform/ComPtr.h"
#include "platform/QObjectDispatch.h"

#include <QLabel>
#include <QMetaClassInfo>
#include <QPushButton>

#include <cstring>

namespace zrv {
namespace {

bool answers(IDispatch* control, const Guid& iid)
{
    return bool(ComPtr<IDispatch>(control).query<IUnknown>(iid));
}

// A skinned control built on a Qt label is not a standard label.
template<class Standard>
bool isStandard(IDispatch* control)
{
    const QObject* object = QObjectDispatch::objectOf(control);
    return qobject_cast<const Standard*>(object) && !declaresInterface(object);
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
    if (isStandard<QLabel>(control))
        return ControlKind::Label;
    if (answers(control, SkinnedLabelInterface))
        return ControlKind::SkinnedLabel;
    if (isStandard<QPushButton>(control))
        return ControlKind::CommandButton;
    return ControlKind::None;
}

} // namespace zrv
