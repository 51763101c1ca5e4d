/*
 * Resolves each symbol listed in ZRV_GNUTLS_SYMBOLS, under its "gnutls_" name, into the GnuTlsApi
 * field of the same name through a LazyLibrary that is created on the first libgnutls() call.
 */
#include "net/GnuTlsApi.h"

#include "machine/LazyLibrary.h"

namespace zrv {
namespace {

void resolve(const LibrarySymbols& symbols, GnuTlsApi& api)
{
#define ZRV_GNUTLS_SYMBOL(name) symbols(api.name, "gnutls_" #name);
    ZRV_GNUTLS_SYMBOLS(ZRV_GNUTLS_SYMBOL)
#undef ZRV_GNUTLS_SYMBOL
}

} // namespace

const GnuTlsApi& libgnutls()
{
    static LazyLibrary<GnuTlsApi> library(ZRV_GNUTLS_SONAME, resolve);
    return library.api();
}

} // namespace zrv
