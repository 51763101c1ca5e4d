#pragma once

#include "com/ComError.h"
#include "com/ComPtr.h"
#include "com/ErrorInfo.h"
#include "com/ReferenceCounted.h"
#include "com/Variant.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

namespace zrv {

// The ways a member is reached: bits of the Invoke flags. A member may take several
// (a function that callers also read as a property: Method | PropertyGet).
enum MemberKind : std::uint16_t {
    Method = DISPATCH_METHOD,
    PropertyGet = DISPATCH_PROPERTYGET,
    PropertyPut = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF,
};

// A failure of the call itself rather than of the member, reported as its status
// (DISP_E_TYPEMISMATCH for an argument that does not convert, with its index).
struct DispatchFault
{
    HRESULT status;
    int argument = -1; // index in the caller's order, -1 for none
};

// The arguments of one Invoke in the caller's order (a property put's value last).
class DispatchArguments
{
public:
    explicit DispatchArguments(DISPPARAMS& params) : m_params(params) {}

    int count() const { return static_cast<int>(m_params.cArgs); }
    const QVariant& at(int index) const { return slot(index); }
    // The argument converted to T (coerceVariant); throws DispatchFault when it does not.
    template <class T> T value(int index) const
    {
        return value(index, QMetaType::fromType<T>()).template value<T>();
    }
    QVariant value(int index, QMetaType type) const;
    QString string(int index) const { return value<QString>(index); }
    // An object argument: null for Nothing; anything but an object is a type mismatch.
    ComPtr<IDispatch> object(int index) const;
    // Writes a by-reference argument back to the caller.
    void writeBack(int index, const QVariant& value) { slot(index) = value; }

private:
    QVariant& slot(int index) const;

    DISPPARAMS& m_params;
};

// One member of a class's dispatch table. invoke returns the member's result (an
// invalid QVariant for none) and throws ComError for a failure of the member.
template <class Object> struct DispatchMember
{
    QString name;
    DISPID dispid;
    std::uint16_t kinds; // MemberKind bits
    int argumentCount;   // a property put counts its value
    std::function<QVariant(Object&, DispatchArguments&)> invoke;
};

// Name lookup and Invoke over a table of members: names compare without regard to
// letter case; dispid 0 is the default member; the wrong kind of call or an unknown
// id gives DISP_E_MEMBERNOTFOUND, an unknown name DISP_E_UNKNOWNNAME, the wrong number
// of arguments DISP_E_BADPARAMCOUNT, an argument of the wrong type DISP_E_TYPEMISMATCH,
// a thrown ComError DISP_E_EXCEPTION with its number, source and description.
class DispatchTable
{
public:
    struct Entry
    {
        QString name;
        DISPID dispid;
        std::uint16_t kinds;
        int argumentCount;
        std::function<QVariant(void*, DispatchArguments&)> invoke;
    };

    explicit DispatchTable(QList<Entry> entries) : m_entries(std::move(entries)) {}

    HRESULT getIDsOfNames(const QString* names, std::uint32_t count, DISPID* ids) const;
    HRESULT invoke(void* object, DISPID member, std::uint16_t flags, DISPPARAMS* params,
                   QVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr) const;

private:
    const Entry* find(DISPID member, std::uint16_t flags, bool& known) const;

    QList<Entry> m_entries;
};

// The table of one class, built from typed members.
template <class Object> class DispatchTableOf : public DispatchTable
{
public:
    DispatchTableOf(std::initializer_list<DispatchMember<Object>> members)
        : DispatchTable(entries(members))
    {
    }

private:
    static QList<Entry> entries(std::initializer_list<DispatchMember<Object>> members)
    {
        QList<Entry> result;
        for (const DispatchMember<Object>& member : members)
            result.append({member.name, member.dispid, member.kinds, member.argumentCount,
                           [invoke = member.invoke](void* object, DispatchArguments& args) {
                               return invoke(*static_cast<Object*>(object), args);
                           }});
        return result;
    }
};

// The helpers of every IDispatch implementation: named arguments other than the value
// of a property put give DISP_E_NONAMEDARGS; invokeMember runs one member, storing its
// result, and turns a DispatchFault into its status (argErr set) and a thrown ComError
// into DISP_E_EXCEPTION with excepInfo filled.
HRESULT checkNamedArguments(const DISPPARAMS& params, std::uint16_t flags);
HRESULT invokeMember(const std::function<QVariant(DispatchArguments&)>& member, DISPPARAMS& params,
                     QVariant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr);

// The status of the exception being handled, as guardedCall returns it.
HRESULT currentExceptionStatus() noexcept;

// Runs the body of an early-bound method: a thrown ComError becomes the returned
// status plus the thread's error information (std::bad_alloc E_OUTOFMEMORY, another
// exception E_FAIL with its text); S_OK otherwise. Inline, so that a call allocates
// nothing for its body.
template <class Body> HRESULT guardedCall(Body&& body) noexcept
{
    clearErrorInfo();
    try {
        body();
        return S_OK;
    } catch (...) {
        return currentExceptionStatus();
    }
}

// IUnknown and IDispatch for a class Derived whose early-bound interface is Interface
// (IDispatch itself, or an interface header's struct deriving from it that declares
// `static constexpr Guid IID`). Derived provides
//     static const DispatchTable& dispatchTable();
// and implements Interface's own slots, typically each as guardedCall(...).
// Objects are created with new and deleted by their last Release().
template <class Derived, class Interface = IDispatch>
class DispatchImpl : public ReferenceCounted<DispatchImpl<Derived, Interface>, Interface>
{
public:
    DispatchImpl() = default;
    DispatchImpl(const DispatchImpl&) = delete;
    DispatchImpl& operator=(const DispatchImpl&) = delete;
    // After the interface's slots, so the layout of Interface stays as declared.
    virtual ~DispatchImpl() = default;

    HRESULT QueryInterface(const Guid& iid, void** object) override
    {
        return this->answerQuery(object, [&] {
            return iid == IUnknown::IID || iid == IDispatch::IID || iid == Interface::IID;
        });
    }

    HRESULT GetTypeInfoCount(std::uint32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(const Guid&, const QString* names, std::uint32_t count, std::uint32_t,
                          DISPID* ids) override
    {
        return Derived::dispatchTable().getIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID member, const Guid&, std::uint32_t, std::uint16_t flags,
                   DISPPARAMS* params, QVariant* result, EXCEPINFO* excepInfo,
                   std::uint32_t* argErr) override
    {
        return Derived::dispatchTable().invoke(static_cast<Derived*>(this), member, flags, params,
                                               result, excepInfo, argErr);
    }

    // A new object with one reference, held by the result.
    template <class... Args> static ComPtr<Derived> create(Args&&... args)
    {
        return ComPtr<Derived>::adopt(new Derived(std::forward<Args>(args)...));
    }
};

} // namespace zrv
