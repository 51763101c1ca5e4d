/*
 * Serves a component library's side of the platform protocol: getClassObject hands out a class
 * factory for a listed class, and registration writes or removes the library's classes, interfaces
 * and type library under HKEY_CLASSES_ROOT in the machine's registry. The keys written include the
 * ones ComRuntime reads back, a ProgID's CLSID subkey and the class's InprocServer32 default.
 * Registry work runs inside one registry transaction, and an error in it comes back as a status
 * rather than an exception.
 */
#include "com/ComServer.h"

#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"
#include "com/ReferenceCounted.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <new>

namespace fs = std::filesystem;

namespace zrv {

namespace {

const QString ClsidKey = QStringLiteral("CLSID");
const QString InterfaceKey = QStringLiteral("Interface");
const QString TypeLibKey = QStringLiteral("TypeLib");
// The platform's proxy for dual interfaces.
const QString DualInterfaceProxy = QStringLiteral("{00020424-0000-0000-C000-000000000046}");

// Makes instances of one class through the entry's create function; the private destructor leaves
// destruction to the reference-counting base.
class ClassFactory final : public ReferenceCounted<ClassFactory, IClassFactory>
{
public:
    explicit ClassFactory(ComPtr<IUnknown> (*create)()) : m_create(create) {}

    HRESULT QueryInterface(const Guid& iid, void** object) override
    {
        return answerQuery(object,
                           [&] { return iid == IUnknown::IID || iid == IClassFactory::IID; });
    }

    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<IUnknown> instance;
        // An exception from the create function comes back as its failure status instead of
        // leaving the library.
        const HRESULT hr = guardedCall([&] { instance = m_create(); });
        if (FAILED(hr))
            return hr;
        // A null instance counts as out of memory. The caller's reference comes from
        // QueryInterface, and the local one drops on return.
        return instance ? instance->QueryInterface(iid, object) : E_OUTOFMEMORY;
    }
    HRESULT LockServer(bool) override { return S_OK; } // libraries are never unloaded

private:
    friend class ReferenceCounted<ClassFactory, IClassFactory>;
    ~ClassFactory() = default;

    ComPtr<IUnknown> (*m_create)();
};

// The library file as the registry names it: the machine's Windows path when the file
// lies on drive C, else the host path.
QString libraryFile(const void* addressInLibrary)
{
    // dladdr finds the file the library was loaded from by an address inside it; when it cannot,
    // registration ends with SELFREG_E_CLASS.
    Dl_info info{};
    if (!dladdr(addressInLibrary, &info) || !info.dli_fname)
        throw ComError(SELFREG_E_CLASS, QString(), QStringLiteral("cannot find the library file"));
    const fs::path host = fs::absolute(fs::path(info.dli_fname)).lexically_normal();
    const QString windows = Machine::current().windowsPath(host);
    return windows.isEmpty() ? QString::fromStdString(host.string()) : windows;
}

QString folderOf(const QString& file)
{
    // The cut is the later of either separator, so "C:\lib\x.dll" gives "C:\lib" and a bare name
    // gives an empty folder.
    const qsizetype cut =
        std::max(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : file.left(cut);
}

void check(long status, const QString& key)
{
    // Any status other than success aborts the work with a ComError naming the key, which
    // guardedRegistryWork passes on unchanged.
    if (status != ERROR_SUCCESS)
        throw ComError(
            SELFREG_E_CLASS, QString(),
            QStringLiteral("cannot write HKEY_CLASSES_ROOT\\%1 (status %2)").arg(key).arg(status));
}

void writeDefault(RegistryStore& registry, const QString& key, const QString& text)
{
    check(registry.createKeyAndSetValue(HKEY_CLASSES_ROOT, key, RegValue::string(QString(), text)),
          key);
}

void writeValue(RegistryStore& registry, const QString& key, const QString& name,
                const QString& text)
{
    check(registry.createKeyAndSetValue(HKEY_CLASSES_ROOT, key, RegValue::string(name, text)), key);
}

QString defaultValue(const RegistryStore& registry, const QString& key)
{
    RegValue value;
    if (registry.queryValue(HKEY_CLASSES_ROOT, key, QString(), value) != ERROR_SUCCESS)
        return {};
    return value.text();
}

bool isEmptyKey(const RegistryStore& registry, const QString& key)
{
    QStringList keys;
    QList<RegValue> values;
    // A key whose listing does not succeed is not reported empty, so deleteIfEmpty leaves it
    // alone.
    return registry.enumKeys(HKEY_CLASSES_ROOT, key, keys) == ERROR_SUCCESS && keys.isEmpty() &&
           registry.enumValues(HKEY_CLASSES_ROOT, key, values) == ERROR_SUCCESS && values.isEmpty();
}

void deleteIfEmpty(RegistryStore& registry, const QString& key)
{
    if (isEmptyKey(registry, key))
        registry.deleteTree(HKEY_CLASSES_ROOT, key);
}

void writeClass(RegistryStore& registry, const ComServer& server, const ComClassEntry& entry,
                const QString& file)
{
    // Writes CLSID\{clsid} with the subkeys InprocServer32 (the library file, apartment
    // threading), ProgID, VersionIndependentProgID, TypeLib and VERSION. It also writes the ProgID
    // key, whose CLSID subkey points back to the class.
    const QString key = ClsidKey + QLatin1Char('\\') + entry.clsid.toString();
    writeDefault(registry, key, entry.progId);
    writeDefault(registry, key + QStringLiteral("\\InprocServer32"), file);
    writeValue(registry, key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
               QStringLiteral("Apartment"));
    writeDefault(registry, key + QStringLiteral("\\ProgID"), entry.progId);
    writeDefault(registry, key + QStringLiteral("\\VersionIndependentProgID"), entry.progId);
    writeDefault(registry, key + QStringLiteral("\\TypeLib"), server.typeLibId.toString());
    writeDefault(registry, key + QStringLiteral("\\VERSION"), server.version);
    writeDefault(registry, entry.progId, entry.progId);
    writeDefault(registry, entry.progId + QStringLiteral("\\CLSID"), entry.clsid.toString());
}

void writeInterface(RegistryStore& registry, const ComServer& server,
                    const ComInterfaceEntry& entry)
{
    const QString key = InterfaceKey + QLatin1Char('\\') + entry.iid.toString();
    writeDefault(registry, key, entry.name);
    writeDefault(registry, key + QStringLiteral("\\ProxyStubClsid"), DualInterfaceProxy);
    writeDefault(registry, key + QStringLiteral("\\ProxyStubClsid32"), DualInterfaceProxy);
    writeDefault(registry, key + QStringLiteral("\\TypeLib"), server.typeLibId.toString());
    writeValue(registry, key + QStringLiteral("\\TypeLib"), QStringLiteral("Version"),
               server.version);
}

void writeTypeLib(RegistryStore& registry, const ComServer& server, const QString& file)
{
    // The library file also stands as the type library: TypeLib\{id}\{version}\0\win32 names it,
    // and HELPDIR is its folder.
    const QString key = TypeLibKey + QLatin1Char('\\') + server.typeLibId.toString() +
                        QLatin1Char('\\') + server.version;
    writeDefault(registry, key, server.typeLibName);
    writeDefault(registry, key + QStringLiteral("\\0\\win32"), file);
    writeDefault(registry, key + QStringLiteral("\\FLAGS"), QStringLiteral("0"));
    writeDefault(registry, key + QStringLiteral("\\HELPDIR"), folderOf(file));
}

void removeServer(RegistryStore& registry, const ComServer& server)
{
    for (const ComClassEntry& entry : server.classes) {
        registry.deleteTree(HKEY_CLASSES_ROOT,
                            ClsidKey + QLatin1Char('\\') + entry.clsid.toString());
        // A ProgID that another class has taken over since stays.
        if (defaultValue(registry, entry.progId + QStringLiteral("\\CLSID")) ==
            entry.clsid.toString())
            registry.deleteTree(HKEY_CLASSES_ROOT, entry.progId);
    }
    for (const ComInterfaceEntry& entry : server.interfaces)
        registry.deleteTree(HKEY_CLASSES_ROOT,
                            InterfaceKey + QLatin1Char('\\') + entry.iid.toString());
    // Only this version of the type library is removed. The library's own key, and then the shared
    // CLSID, Interface and TypeLib parents, go only when nothing is left in them, so other
    // servers' entries stay.
    const QString typeLib = TypeLibKey + QLatin1Char('\\') + server.typeLibId.toString();
    registry.deleteTree(HKEY_CLASSES_ROOT, typeLib + QLatin1Char('\\') + server.version);
    deleteIfEmpty(registry, typeLib);
    for (const QString& parent : {ClsidKey, InterfaceKey, TypeLibKey})
        deleteIfEmpty(registry, parent);
}

HRESULT guardedRegistryWork(const std::function<void(RegistryStore&)>& work)
{
    // guardedCall turns the thrown error into the returned status. A ComError keeps its own
    // number, while any other exception from the registry becomes SELFREG_E_CLASS with its text.
    return guardedCall([&] {
        RegistryStore& registry = Machine::current().registry();
        try {
            registry.transaction([&] { work(registry); });
        } catch (const ComError&) {
            throw;
        } catch (const std::exception& error) {
            throw ComError(SELFREG_E_CLASS, QString(), QString::fromLocal8Bit(error.what()));
        }
    });
}

} // namespace

HRESULT getClassObject(const ComServer& server, const Guid& clsid, const Guid& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The first entry whose clsid matches is served; with no match the result is
    // CLASS_E_CLASSNOTAVAILABLE.
    for (const ComClassEntry& entry : server.classes) {
        if (entry.clsid != clsid)
            continue;
        ClassFactory* factory = new (std::nothrow) ClassFactory(entry.create);
        if (!factory)
            return E_OUTOFMEMORY;
        const HRESULT hr = factory->QueryInterface(iid, object);
        // After QueryInterface the caller holds its own reference, and this Release gives up the
        // one held here.
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT registerServer(const ComServer& server, const void* addressInLibrary)
{
    return guardedRegistryWork([&](RegistryStore& registry) {
        // The file is looked up inside the guarded work, so a failed lookup is returned as a
        // status, as a failed write is.
        writeServerRegistration(registry, server, libraryFile(addressInLibrary));
    });
}

// Writes the classes, then the interfaces, then the type library, all naming the file the caller
// gives; registerServer supplies the one found through dladdr.
void writeServerRegistration(RegistryStore& registry, const ComServer& server, const QString& file)
{
    for (const ComClassEntry& entry : server.classes)
        writeClass(registry, server, entry, file);
    for (const ComInterfaceEntry& entry : server.interfaces)
        writeInterface(registry, server, entry);
    writeTypeLib(registry, server, file);
}

HRESULT unregisterServer(const ComServer& server)
{
    return guardedRegistryWork([&](RegistryStore& registry) { removeServer(registry, server); });
}

} // namespace zrv
