/*
 * Opens a shared library with dlopen and resolves named symbols with dlsym, throwing
 * LibraryUnavailable with the linker's reason.
 */
#include "machine/LazyLibrary.h"

#include <dlfcn.h>

namespace zrv {
namespace {

std::string linkerError()
{
    const char* reason = dlerror();
    return reason ? reason : "no reason given";
}

} // namespace

LibrarySymbols::LibrarySymbols(const char* soname)
    : m_soname(soname), m_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        throw LibraryUnavailable(std::string(soname) + " cannot be loaded: " + linkerError());
}

void* LibrarySymbols::address(const char* name) const
{
    // Clears any earlier error, so the message reported below belongs to this lookup.
    dlerror();
    void* found = dlsym(m_handle, name);
    if (!found)
        throw LibraryUnavailable(std::string(m_soname) + " has no " + name + ": " + linkerError());
    return found;
}

} // namespace zrv
