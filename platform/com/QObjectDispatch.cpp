/*
 * Exposes a QObject to late-bound callers through IDispatch by reading its meta-object at call
 * time. Properties get dispids from PropertyBase plus their index, public methods and slots get
 * them from MethodBase plus their index, and the built-ins Name and, for widgets, Controls have
 * fixed ids. Each public entry point goes through onObjectThread, which moves the call onto the
 * application thread when required, and then runs the matching *Here method. When m_object is
 * null, calls return RPC_E_DISCONNECTED. ControlCollection is a DispatchImpl list of a form's
 * widgets.
 */
#include "com/QObjectDispatch.h"

#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"
#include "ui/ApplicationThread.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <array>
#include <vector>

namespace zrv {

namespace {

// Answered only by wrappers, so that code of this process can reach the Qt object.
constexpr Guid WrapperIid = Guid::literal("{6F0C2B1E-93D4-4A57-8E21-5B7C0D9A3F48}");

// Ids are computed rather than stored: property 3 is 0x10003 and method 12 is 0x2000C; the
// built-in ids are matched only when neither range claims the id.
constexpr DISPID PropertyBase = 0x10000;
constexpr DISPID MethodBase = 0x20000;
constexpr DISPID NameId = 0x30001;
constexpr DISPID ControlsId = 0x30002;
// A method with more parameters than this is found by name but refused with DISP_E_BADPARAMCOUNT.
constexpr int MaximumArguments = 10; // what QMetaMethod::invoke takes

bool isCallable(const QMetaMethod& method)
{
    // Signals, constructors and non-public methods stay unreachable, both by name lookup and by
    // Invoke.
    return (method.methodType() == QMetaMethod::Method ||
            method.methodType() == QMetaMethod::Slot) &&
           method.access() == QMetaMethod::Public;
}

bool sameName(const QByteArray& a, const QString& b)
{
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

// What a call gives back, in the variant convention: objects as wrappers.
QVariant toAutomation(QVariant value)
{
    // A property typed QVariant arrives wrapped in another QVariant; unwrapping it once lets a
    // QObject inside be recognised below.
    if (value.metaType() == QMetaType::fromType<QVariant>())
        value = value.value<QVariant>();
    // A null QObject pointer becomes an empty ComPtr in wrap before fromDispatch.
    if (value.metaType().flags() & QMetaType::PointerToQObject)
        return QObjectDispatch::toVariant(value.value<QObject*>());
    return value;
}

// The widgets of a form, in creation order: what "Controls" hands out.
class ControlCollection final : public DispatchImpl<ControlCollection>
{
public:
    explicit ControlCollection(const QObject& form)
    {
        // The list is taken once, from all descendants (findChildren recurses by default), keeping
        // only widgets; controls created later are not in it.
        for (QObject* control : form.findChildren<QObject*>())
            if (control->isWidgetType())
                m_controls.append(control);
    }

    static const DispatchTable& dispatchTable()
    {
        static const DispatchTableOf<ControlCollection> table{
            {QStringLiteral("Count"), 1, Method | PropertyGet, 0,
             [](ControlCollection& self, DispatchArguments&) {
                 return QVariant(int(self.m_controls.size()));
             }},
            {QStringLiteral("Item"), DISPID_VALUE, Method | PropertyGet, 1,
             [](ControlCollection& self, DispatchArguments& args) {
                 // Item has dispid 0, the default member, so collection(i) reads a control without
                 // naming Item.
                 return self.item(args.value<int>(0));
             }},
        };
        return table;
    }

    QVariant item(int index) const
    {
        // Indexes are zero-based: with 4 controls, 4 or -1 raise error 9, which invokeMember turns
        // into DISP_E_EXCEPTION.
        if (index < 0 || index >= m_controls.size())
            throw ComError(9, QString(), QStringLiteral("Subscript out of range"));
        // A QPointer whose widget has been destroyed reads null here and becomes an empty object.
        return QObjectDispatch::toVariant(m_controls[index]);
    }

private:
    QList<QPointer<QObject>> m_controls;
};

} // namespace

// The thread is recorded once here: only an object living on the application's thread is later
// marshalled, and without a QCoreApplication none is.
QObjectDispatch::QObjectDispatch(QObject* object)
    : m_object(object),
      m_ofApplicationThread(QCoreApplication::instance() &&
                            object->thread() == QCoreApplication::instance()->thread())
{
}

HRESULT QObjectDispatch::onObjectThread(const std::function<HRESULT()>& call) const
{
    // The call runs directly for other objects or when the caller is already on the application
    // thread; otherwise callOnApplicationThread runs it, and result stays RPC_E_CALL_REJECTED if
    // the call never runs.
    if (!m_ofApplicationThread || onApplicationThread())
        return call();
    HRESULT result = RPC_E_CALL_REJECTED;
    callOnApplicationThread([&] { result = call(); });
    return result;
}

ComPtr<IDispatch> QObjectDispatch::wrap(QObject* object)
{
    if (!object)
        return {};
    // Each call makes a new wrapper, so two wraps of the same object are distinct pointers.
    return ComPtr<IDispatch>::adopt(new QObjectDispatch(object));
}

QVariant QObjectDispatch::toVariant(QObject* object)
{
    return fromDispatch(wrap(object));
}

QObject* QObjectDispatch::objectOf(IDispatch* dispatch)
{
    void* wrapper = nullptr;
    // An IDispatch that does not answer WrapperIid is not a wrapper of this kind and gives null.
    if (!dispatch || dispatch->QueryInterface(WrapperIid, &wrapper) != S_OK)
        return nullptr;
    // Adopting the reference QueryInterface added releases it when held goes out of scope, after
    // the object pointer has been read.
    const ComPtr<IDispatch> held = ComPtr<IDispatch>::adopt(static_cast<IDispatch*>(wrapper));
    return static_cast<QObjectDispatch*>(held.get())->m_object.data();
}

HRESULT QObjectDispatch::QueryInterface(const Guid& iid, void** object)
{
    return onObjectThread([&] { return queryInterfaceHere(iid, object); });
}

HRESULT QObjectDispatch::queryInterfaceHere(const Guid& iid, void** object)
{
    return answerQuery(object, [&] {
        // Besides the fixed interfaces, any iid that the object's class lists in class info under
        // InterfaceClassInfo is answered.
        return iid == IUnknown::IID || iid == IDispatch::IID || iid == WrapperIid ||
               declaresInterface(iid);
    });
}

HRESULT QObjectDispatch::GetTypeInfoCount(std::uint32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT QObjectDispatch::GetTypeInfo(std::uint32_t, std::uint32_t, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT QObjectDispatch::GetIDsOfNames(const Guid&, const QString* names, std::uint32_t count,
                                       std::uint32_t, DISPID* ids)
{
    return onObjectThread([&] { return getIDsOfNamesHere(names, count, ids); });
}

HRESULT QObjectDispatch::getIDsOfNamesHere(const QString* names, std::uint32_t count, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    if (!m_object)
        return RPC_E_DISCONNECTED;
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    // Properties are searched first, then methods, then Name and Controls, so a property called
    // Name hides the built-in.
    ids[0] = idOf(names[0]);
    // Only a single name succeeds; asking for argument names fails even when the member was found,
    // with its id still left in ids[0].
    return ids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT QObjectDispatch::Invoke(DISPID member, const Guid&, std::uint32_t, std::uint16_t flags,
                                DISPPARAMS* params, QVariant* result, EXCEPINFO* excepInfo,
                                std::uint32_t* argErr)
{
    return onObjectThread(
        [&] { return invokeHere(member, flags, params, result, excepInfo, argErr); });
}

HRESULT QObjectDispatch::invokeHere(DISPID member, std::uint16_t flags, DISPPARAMS* params,
                                    QVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr)
{
    if (!params || (params->cArgs > 0 && !params->rgvarg))
        return E_INVALIDARG;
    if (!m_object)
        return RPC_E_DISCONNECTED;
    if (const HRESULT hr = checkNamedArguments(*params, flags); FAILED(hr))
        return hr;
    const QMetaObject* meta = m_object->metaObject();
    // The bounds come from the current meta-object, so an id outside both ranges falls through to
    // the built-ins.
    if (member >= PropertyBase && member < PropertyBase + meta->propertyCount())
        return invokeProperty(member - PropertyBase, flags, *params, result, excepInfo, argErr);
    if (member >= MethodBase && member < MethodBase + meta->methodCount())
        return invokeMethod(member - MethodBase, flags, *params, result, excepInfo, argErr);
    return invokeBuiltIn(member, flags, *params, result, excepInfo, argErr);
}

DISPID QObjectDispatch::idOf(const QString& name) const
{
    const QMetaObject* meta = m_object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (sameName(meta->property(i).name(), name))
            return PropertyBase + i;
    for (int i = 0; i < meta->methodCount(); ++i)
        if (isCallable(meta->method(i)) && sameName(meta->method(i).name(), name))
            return MethodBase + i;
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        return NameId;
    if (m_object->isWidgetType() &&
        name.compare(QLatin1String("Controls"), Qt::CaseInsensitive) == 0)
        return ControlsId;
    return DISPID_UNKNOWN;
}

bool QObjectDispatch::declaresInterface(const Guid& iid) const
{
    if (!m_object)
        return false;
    const QMetaObject* meta = m_object->metaObject();
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (qstrcmp(info.name(), InterfaceClassInfo) == 0 &&
            Guid::parse(QString::fromLatin1(info.value())) == iid)
            return true;
    }
    return false;
}

HRESULT QObjectDispatch::invokeProperty(int index, std::uint16_t flags, DISPPARAMS& params,
                                        QVariant* result, EXCEPINFO* excepInfo,
                                        std::uint32_t* argErr)
{
    const QMetaProperty property = m_object->metaObject()->property(index);
    QObject* object = m_object.data();
    // A get flag wins even when put flags are also set, and it takes no arguments; a call with
    // only DISPATCH_METHOD on a property ends as DISP_E_MEMBERNOTFOUND.
    if (flags & DISPATCH_PROPERTYGET) {
        if (params.cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        if (result)
            *result = toAutomation(property.read(object));
        return S_OK;
    }
    if (!(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) || !property.isWritable())
        return DISP_E_MEMBERNOTFOUND;
    if (params.cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    return invokeMember(
        [&](DispatchArguments& args) {
            // The value is first coerced to the property's own type; a failed coercion or a
            // refused write is reported as a type mismatch on argument 0.
            if (!property.write(object, args.value(0, property.metaType())))
                throw DispatchFault{DISP_E_TYPEMISMATCH, 0};
            return QVariant();
        },
        params, result, excepInfo, argErr);
}

HRESULT QObjectDispatch::invokeMethod(int firstIndex, std::uint16_t flags, DISPPARAMS& params,
                                      QVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr)
{
    const QMetaObject* meta = m_object->metaObject();
    // Overloads share one name: the search starts at the given index and takes the first callable
    // method with exactly cArgs parameters.
    const QByteArray name = meta->method(firstIndex).name();
    if (!(flags & DISPATCH_METHOD) || !isCallable(meta->method(firstIndex)))
        return DISP_E_MEMBERNOTFOUND;
    const int count = static_cast<int>(params.cArgs);
    QMetaMethod method;
    for (int i = firstIndex; i < meta->methodCount() && !method.isValid(); ++i)
        if (isCallable(meta->method(i)) && meta->method(i).name() == name &&
            meta->method(i).parameterCount() == count)
            method = meta->method(i);
    if (!method.isValid() || count > MaximumArguments)
        return DISP_E_BADPARAMCOUNT;
    QObject* object = m_object.data();
    return invokeMember(
        [&](DispatchArguments& args) {
            // values owns the converted arguments for the whole call, because each
            // QGenericArgument only points into them; slots left empty are the same as the
            // defaults invoke takes.
            std::vector<QVariant> values;
            for (int i = 0; i < count; ++i)
                values.push_back(args.value(i, method.parameterMetaType(i)));
            const QList<QByteArray> typeNames = method.parameterTypes();
            std::array<QGenericArgument, MaximumArguments> arguments{};
            for (int i = 0; i < count; ++i)
                arguments[i] = QGenericArgument(typeNames[i].constData(), values[i].data());
            QVariant returned;
            QGenericReturnArgument returnArgument;
            // A void method gets no return slot, so toAutomation sees an invalid QVariant;
            // otherwise a default value of the return type receives the result.
            if (method.returnMetaType().id() != QMetaType::Void) {
                returned = QVariant(method.returnMetaType());
                returnArgument = QGenericReturnArgument(method.typeName(), returned.data());
            }
            // DirectConnection runs the method on this thread, which onObjectThread has already
            // made the object's thread when that is required.
            if (!method.invoke(object, Qt::DirectConnection, returnArgument, arguments[0],
                               arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                               arguments[6], arguments[7], arguments[8], arguments[9]))
                throw ComError(
                    E_FAIL, QString::fromLatin1(meta->className()),
                    QStringLiteral("%1 could not be called").arg(QString::fromLatin1(name)));
            return toAutomation(returned);
        },
        params, result, excepInfo, argErr);
}

HRESULT QObjectDispatch::invokeBuiltIn(DISPID member, std::uint16_t flags, DISPPARAMS& params,
                                       QVariant* result, EXCEPINFO* excepInfo,
                                       std::uint32_t* argErr)
{
    QObject* object = m_object.data();
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    const bool get = flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD);
    // Name treats a get or a method call as a read and a put as setObjectName; a put takes exactly
    // one argument and a read takes none.
    if (member == NameId && (put || get)) {
        if (params.cArgs != (put ? 1u : 0u))
            return DISP_E_BADPARAMCOUNT;
        return invokeMember(
            [&](DispatchArguments& args) {
                if (put)
                    object->setObjectName(args.string(0));
                return put ? QVariant() : QVariant(object->objectName());
            },
            params, result, excepInfo, argErr);
    }
    if (member == ControlsId && get && object->isWidgetType()) {
        if (params.cArgs > 1)
            return DISP_E_BADPARAMCOUNT;
        return invokeMember(
            [&](DispatchArguments& args) {
                // A new collection is built on every call, so it lists the widgets that exist at
                // the time of the call.
                const auto controls = ControlCollection::create(*object);
                // Controls(i) reads one control, as the collection's default member.
                return args.count() == 0 ? fromDispatch(ComPtr<IDispatch>(controls))
                                         : controls->item(args.value<int>(0));
            },
            params, result, excepInfo, argErr);
    }
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace zrv
