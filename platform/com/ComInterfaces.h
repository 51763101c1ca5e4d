#pragma once

#include "com/ComTypes.h"

#include <QString>
#include <QVariant>
#include <cstdint>

namespace zrv {

// Flags of IDispatch::Invoke.
enum : std::uint16_t {
    DISPATCH_METHOD = 0x1,
    DISPATCH_PROPERTYGET = 0x2,
    DISPATCH_PROPERTYPUT = 0x4,
    DISPATCH_PROPERTYPUTREF = 0x8,
};

// The arguments of one Invoke, as the platform passes them: rgvarg holds the LAST
// argument first. The callee writes a by-reference argument back into its slot.
// A property put passes the new value as rgvarg[0], named DISPID_PROPERTYPUT.
struct DISPPARAMS
{
    QVariant* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    std::uint32_t cArgs = 0;
    std::uint32_t cNamedArgs = 0;
};

// What a member that failed with DISP_E_EXCEPTION reports.
struct EXCEPINFO
{
    std::int32_t number = 0; // the error number raised (automation number or HRESULT)
    QString source;
    QString description;
};

// Type information is not offered; the slot exists so that the layout is the platform's.
struct ITypeInfo;

// Interfaces are plain abstract classes: their virtual slots are exactly the ones
// declared, in declaration order, so that a client compiled apart from a library calls
// the right slot. No virtual destructor (it would add slots): objects go by Release().
struct IUnknown
{
    static constexpr Guid IID = Guid::literal("{00000000-0000-0000-C000-000000000046}");

    virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDispatch : IUnknown
{
    static constexpr Guid IID = Guid::literal("{00020400-0000-0000-C000-000000000046}");

    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t lcid, ITypeInfo** info) = 0;
    // names[0] is the member, further names its arguments; ids receives one id per name.
    virtual HRESULT GetIDsOfNames(const Guid& iid, const QString* names, std::uint32_t count,
                                  std::uint32_t lcid, DISPID* ids) = 0;
    // result, excepInfo and argErr may be null; argErr receives the rgvarg index of a
    // bad argument.
    virtual HRESULT Invoke(DISPID member, const Guid& iid, std::uint32_t lcid, std::uint16_t flags,
                           DISPPARAMS* params, QVariant* result, EXCEPINFO* excepInfo,
                           std::uint32_t* argErr) = 0;

protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown
{
    static constexpr Guid IID = Guid::literal("{00000001-0000-0000-C000-000000000046}");

    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The entry points of a component library (extern "C", the only exported symbols).
using DllGetClassObjectFunction = HRESULT (*)(const Guid& clsid, const Guid& iid, void** object);
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
using DllCanUnloadNowFunction = HRESULT (*)();

} // namespace zrv

#define ZRV_COM_EXPORT extern "C" __attribute__((visibility("default")))
