#pragma once

#include "com/ComPtr.h"

#include <QString>
#include <filesystem>
#include <optional>

namespace zrv {

// Creation of component objects through the machine's registry, as the platform's
// CreateObject and CoCreateInstance do. Failures throw ComError:
//   CO_E_CLASSSTRING "Invalid class string"  - no such ProgID, malformed identifier
//   REGDB_E_CLASSNOTREG "Class not registered" - no CLSID\{...}\InprocServer32
//   HRESULT_MOD_NOT_FOUND  - the library is missing or cannot be loaded
//   HRESULT_PROC_NOT_FOUND - the file has no DllGetClassObject (not a component library)
//   the library's own status and error information when its factory fails.
namespace ComRuntime {

// "{...}" or a ProgID ("zrv_language.LanguageEngine") to the class identifier.
Guid classIdFromText(const QString& classIdOrProgId);
// The registered library of a class as a host path (a Windows path mapped into the machine).
std::filesystem::path serverPath(const Guid& clsid);

// The object's iid interface, to be stored in a ComPtr with ComPtr::adopt.
void* createInstance(const Guid& clsid, const Guid& iid);
template <class T> ComPtr<T> createInstance(const Guid& clsid, const Guid& iid = T::IID)
{
    return ComPtr<T>::adopt(static_cast<T*>(createInstance(clsid, iid)));
}
// Late binding: the object's IDispatch, by class identifier text or ProgID.
ComPtr<IDispatch> createObject(const QString& classIdOrProgId);

// Loads a library once per process and keeps it loaded (RTLD_NOW | RTLD_LOCAL); throws
// ComError HRESULT_MOD_NOT_FOUND with the loader's reason.
void* loadLibrary(const std::filesystem::path& hostPath);
// An exported symbol of a loaded library, null when missing.
void* findSymbol(void* library, const char* name);

} // namespace ComRuntime

} // namespace zrv
