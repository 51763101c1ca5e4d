/*
 * Resolves a class identifier or ProgID through the machine's HKEY_CLASSES_ROOT, finds the class's
 * in-process library, loads it and asks its DllGetClassObject for a class factory that makes the
 * object. createObject chains classIdFromText, serverPath, loadLibrary and the factory's
 * CreateInstance, and each step throws a ComError when it fails. Loaded libraries are cached in a
 * map guarded by a mutex and are never unloaded.
 */
#include "com/ComRuntime.h"

#include "com/ErrorInfo.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"

#include <dlfcn.h>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace zrv::ComRuntime {

namespace {

std::mutex librariesMutex;
std::map<std::string, void*> loadedLibraries; // kept loaded until the process ends

QString hostText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// The trimmed default value of a key under HKEY_CLASSES_ROOT; empty when the query does not
// succeed.
QString registryDefault(const QString& key)
{
    RegValue value;
    if (Machine::current().registry().queryValue(HKEY_CLASSES_ROOT, key, QString(), value) !=
        ERROR_SUCCESS)
        return {};
    return value.text().trimmed();
}

} // namespace

Guid classIdFromText(const QString& classIdOrProgId)
{
    const QString text = classIdOrProgId.trimmed();
    // Text starting with a brace is parsed as the identifier itself; anything else is a ProgID, so
    // "zrv_language.LanguageEngine" reads the default of
    // HKEY_CLASSES_ROOT\zrv_language.LanguageEngine\CLSID.
    const QString classId = text.startsWith(QLatin1Char('{'))
                                ? text
                                : registryDefault(text + QStringLiteral("\\CLSID"));
    // Empty text never succeeds, whatever the lookup returned; the error's source is the caller's
    // untrimmed text.
    if (const std::optional<Guid> guid = Guid::parse(classId); guid && !text.isEmpty())
        return *guid;
    throw ComError(CO_E_CLASSSTRING, classIdOrProgId, hresultDescription(CO_E_CLASSSTRING));
}

fs::path serverPath(const Guid& clsid)
{
    const QString file =
        registryDefault(QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid.toString()));
    if (file.isEmpty())
        throw ComError(REGDB_E_CLASSNOTREG, clsid.toString(),
                       hresultDescription(REGDB_E_CLASSNOTREG));
    // A host path is used as it stands; a Windows path goes through the machine's mapping, and a
    // failed mapping is reported as a missing module naming the registered file.
    if (file.startsWith(QLatin1Char('/')))
        return fs::path(file.toStdString());
    try {
        return Machine::current().mapPath(file);
    } catch (const std::exception& error) {
        throw ComError(HRESULT_MOD_NOT_FOUND, clsid.toString(),
                       QStringLiteral("%1: %2").arg(file, QString::fromLocal8Bit(error.what())));
    }
}

void* loadLibrary(const fs::path& hostPath)
{
    // The library finds its own file by the name it was loaded under; keep that name
    // inside the machine (no link resolved) and key the cache by the real file.
    std::error_code ec;
    const fs::path path = fs::absolute(hostPath, ec).lexically_normal();
    const std::string key = fs::weakly_canonical(path, ec).string();
    // The cache lookup and dlopen run under one lock, so concurrent callers get the same handle
    // and a file is opened once.
    std::lock_guard lock(librariesMutex);
    if (const auto found = loadedLibraries.find(key); found != loadedLibraries.end())
        return found->second;
    // RTLD_NOW makes unresolved symbols fail here rather than on first use.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        // The loader's reason names the file.
        throw ComError(HRESULT_MOD_NOT_FOUND, hostText(path),
                       QString::fromLocal8Bit(reason ? reason : ""));
    }
    loadedLibraries.emplace(key, library);
    return library;
}

void* findSymbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void* createInstance(const Guid& clsid, const Guid& iid)
{
    const fs::path file = serverPath(clsid);
    void* library = loadLibrary(file);
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(findSymbol(library, "DllGetClassObject"));
    if (!getClassObject)
        throw ComError(HRESULT_PROC_NOT_FOUND, clsid.toString(),
                       QStringLiteral("The module \"%1\" is not a component library: it has no "
                                      "entry point DllGetClassObject.")
                           .arg(hostText(file)));
    // Error information left on the thread is cleared before the library's calls, so that only
    // what those calls set can accompany a failure.
    clearErrorInfo();
    ComPtr<IClassFactory> factory;
    throwIfFailed(getClassObject(clsid, IClassFactory::IID, factory.putVoid()));
    void* object = nullptr;
    // A factory that reported success without filling the slot counts as E_NOINTERFACE. The
    // adopted factory reference is released when factory leaves scope, and the returned object
    // reference belongs to the caller.
    throwIfFailed(factory ? factory->CreateInstance(nullptr, iid, &object) : E_NOINTERFACE);
    if (!object)
        throw ComError(E_NOINTERFACE, clsid.toString(), hresultDescription(E_NOINTERFACE));
    return object;
}

ComPtr<IDispatch> createObject(const QString& classIdOrProgId)
{
    return createInstance<IDispatch>(classIdFromText(classIdOrProgId));
}

} // namespace zrv::ComRuntime
