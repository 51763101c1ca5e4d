#pragma once

#include "com/ComPtr.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace zrv {

class RegistryStore;

// What a component library offers, for its entry points.
struct ComClassEntry
{
    Guid clsid;
    QString progId;               // "zrv_language.LanguageEngine"; also the version-independent one
    ComPtr<IUnknown> (*create)(); // a new object
};

struct ComInterfaceEntry
{
    Guid iid;
    QString name; // "_LanguageEngine"
};

struct ComServer
{
    QString typeLibName; // "zrv_language"
    Guid typeLibId;
    QString version = QStringLiteral("1.0");
    QList<ComClassEntry> classes;
    QList<ComInterfaceEntry> interfaces;
};

// The body of DllGetClassObject: a class factory for one class of the server.
HRESULT getClassObject(const ComServer& server, const Guid& clsid, const Guid& iid, void** object);

// The body of DllRegisterServer: writes below HKCR, for every class, CLSID\{clsid}
// (default = ProgID) with InprocServer32 (default = the library file, ThreadingModel
// "Apartment"), ProgID, VersionIndependentProgID, TypeLib and VERSION; <ProgID> with
// CLSID; for every interface Interface\{iid} with ProxyStubClsid32 and TypeLib; and
// TypeLib\{id}\<version> with 0\win32 = the library file. The library file is found
// from addressInLibrary (any symbol of the library): the Windows path of the machine
// when it lies on drive C, else the host path. All in one transaction.
HRESULT registerServer(const ComServer& server, const void* addressInLibrary);
// What registerServer writes, naming the library file given, into a registry that
// the caller holds (and its transaction, if any). Throws ComError when a write fails.
void writeServerRegistration(RegistryStore& registry, const ComServer& server, const QString& file);
// The body of DllUnregisterServer: removes what registerServer writes (a ProgID only
// while it still names this class), then the parent keys CLSID, Interface and TypeLib
// when that leaves them empty, so that registering and unregistering on a machine
// leaves its registry as it was.
HRESULT unregisterServer(const ComServer& server);

} // namespace zrv

// Defines the four exported entry points of a component library from a function
// `const zrv::ComServer& NAME()`.
#define ZRV_COMPONENT_LIBRARY(serverFunction)                                                      \
    ZRV_COM_EXPORT zrv::HRESULT DllGetClassObject(const zrv::Guid& clsid, const zrv::Guid& iid,    \
                                                  void** object)                                   \
    {                                                                                              \
        return zrv::getClassObject(serverFunction(), clsid, iid, object);                          \
    }                                                                                              \
    ZRV_COM_EXPORT zrv::HRESULT DllRegisterServer()                                                \
    {                                                                                              \
        return zrv::registerServer(serverFunction(),                                               \
                                   reinterpret_cast<const void*>(&serverFunction));                \
    }                                                                                              \
    ZRV_COM_EXPORT zrv::HRESULT DllUnregisterServer()                                              \
    {                                                                                              \
        return zrv::unregisterServer(serverFunction());                                            \
    }                                                                                              \
    /* Libraries stay loaded for the life of the process. */                                       \
    ZRV_COM_EXPORT zrv::HRESULT DllCanUnloadNow()                                                  \
    {                                                                                              \
        return zrv::S_FALSE;                                                                       \
    }
