#pragma once

#include "com/ComPtr.h"
#include "com/ReferenceCounted.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace zrv {

// The automation wrapper: makes a Qt object callable by name, so that a form or a
// progress bar of a program can be handed to a component library as an object.
//   - properties of the meta-object: get and put (values converted to the property's
//     type as coerceVariant does);
//   - public slots and Q_INVOKABLE methods: call; of overloads the one taking as many
//     arguments as given; a QObject* result comes back as a wrapped object;
//   - "Name" (the objectName) and, for a widget, "Controls": every child widget below
//     it, in creation order, as a collection with "Count" and "Item(index)" (zero-based,
//     the default member);
//   - QueryInterface answers IUnknown, IDispatch, and every identifier the class
//     declares with Q_CLASSINFO("ComInterface", "{...}") (base classes included).
// Names compare without regard to letter case. The wrapper does not own the object:
// once the object is destroyed, every call fails with RPC_E_DISCONNECTED. A call from
// another thread into an object of the application's thread is made on that thread
// (callOnApplicationThread); one that it refuses fails with RPC_E_CALL_REJECTED.
class QObjectDispatch final : public ReferenceCounted<QObjectDispatch, IDispatch>
{
public:
    static constexpr const char* InterfaceClassInfo = "ComInterface";

    static ComPtr<IDispatch> wrap(QObject* object); // null for a null object
    static QVariant toVariant(QObject* object);     // a DispatchRef; Nothing for null
    // The Qt object behind a wrapper of this process; null for other objects and for a
    // destroyed one.
    static QObject* objectOf(IDispatch* dispatch);

    HRESULT QueryInterface(const Guid& iid, void** object) override;
    HRESULT GetTypeInfoCount(std::uint32_t* count) override;
    HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const Guid& iid, const QString* names, std::uint32_t count,
                          std::uint32_t lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID member, const Guid& iid, std::uint32_t lcid, std::uint16_t flags,
                   DISPPARAMS* params, QVariant* result, EXCEPINFO* excepInfo,
                   std::uint32_t* argErr) override;

private:
    friend class ReferenceCounted<QObjectDispatch, IDispatch>;
    explicit QObjectDispatch(QObject* object);
    ~QObjectDispatch() = default;

    HRESULT onObjectThread(const std::function<HRESULT()>& call) const;
    HRESULT queryInterfaceHere(const Guid& iid, void** object);
    HRESULT getIDsOfNamesHere(const QString* names, std::uint32_t count, DISPID* ids);
    HRESULT invokeHere(DISPID member, std::uint16_t flags, DISPPARAMS* params, QVariant* result,
                       EXCEPINFO* excepInfo, std::uint32_t* argErr);
    DISPID idOf(const QString& name) const;
    bool declaresInterface(const Guid& iid) const;
    HRESULT invokeProperty(int index, std::uint16_t flags, DISPPARAMS& params, QVariant* result,
                           EXCEPINFO* excepInfo, std::uint32_t* argErr);
    HRESULT invokeMethod(int firstIndex, std::uint16_t flags, DISPPARAMS& params, QVariant* result,
                         EXCEPINFO* excepInfo, std::uint32_t* argErr);
    HRESULT invokeBuiltIn(DISPID member, std::uint16_t flags, DISPPARAMS& params, QVariant* result,
                          EXCEPINFO* excepInfo, std::uint32_t* argErr);

    QPointer<QObject> m_object;
    const bool m_ofApplicationThread;
};

} // namespace zrv
