/*
 * Resolves each function listed in ZRV_CURL_FUNCTIONS, under its "curl_" name, into the CurlApi
 * field of the same name through a LazyLibrary that is created on the first libcurl() call.
 */
#include "net/CurlApi.h"

#include "machine/LazyLibrary.h"

namespace zrv {
namespace {

void resolve(const LibrarySymbols& symbols, CurlApi& api)
{
#define ZRV_CURL_SYMBOL(name) symbols(api.name, "curl_" #name);
    ZRV_CURL_FUNCTIONS(ZRV_CURL_SYMBOL)
#undef ZRV_CURL_SYMBOL
}

} // namespace

const CurlApi& libcurl()
{
    static LazyLibrary<CurlApi> library(ZRV_CURL_SONAME, resolve);
    return library.api();
}

} // namespace zrv
