/*
 * Names fileName inside the folder of the shared object that holds this function, as dladdr
 * reports it; the result is an empty path when dladdr gives no file name.
 */
#include "machine/PlatformLibraries.h"

#include <dlfcn.h>

namespace fs = std::filesystem;

namespace zrv {

fs::path platformLibrary(const char* fileName)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&platformLibrary), &info) || !info.dli_fname)
        return {};
    return fs::absolute(fs::path(info.dli_fname)).parent_path().lexically_normal() / fileName;
}

} // namespace zrv
