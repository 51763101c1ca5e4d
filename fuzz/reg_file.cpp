// The .reg reader and the registry writes it asks for. Whatever a file creates, the
// export of it must read back to the same registry: the file is imported into one
// store, exported, the export imported into a second store and exported again, and
// the two exports must match. Both stores are rolled back, so every input meets
// empty registries.

#include "FuzzCheck.h"
#include "registry/RegFile.h"

#include <QTemporaryDir>
#include <cstdint>

using namespace zrv;

namespace {

struct RollBack
{
};

const std::uint32_t Roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS};

struct Stores
{
    QTemporaryDir dir;
    RegistryStore imported{dir.filePath(QStringLiteral("imported.db")).toStdString(),
                           RegistryStore::Open::CreateWhenMissing};
    RegistryStore reimported{dir.filePath(QStringLiteral("reimported.db")).toStdString(),
                             RegistryStore::Open::CreateWhenMissing};
};

Stores& stores()
{
    static Stores s;
    return s;
}

QList<QByteArray> exports(RegistryStore& store)
{
    QList<QByteArray> files;
    for (const std::uint32_t root : Roots)
        files.append(RegFile::exportKey(store, KeyPath{root, {}}));
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    Stores& s = stores();
    try {
        s.imported.transaction([&] {
            try {
                RegFile::importData(s.imported, file);
            } catch (const RegFileError&) {
                throw RollBack{};
            }
            const QList<QByteArray> first = exports(s.imported);
            s.reimported.transaction([&] {
                // An export that does not read back escapes as a crash.
                for (const QByteArray& exported : first)
                    RegFile::importData(s.reimported, exported);
                fuzz::require(exports(s.reimported) == first,
                              "an export reads back to the same registry");
                throw RollBack{};
            });
        });
    } catch (const RollBack&) {
    }
    return 0;
}
