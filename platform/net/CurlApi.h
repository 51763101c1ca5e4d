#pragma once

#include <curl/curl.h>

namespace zrv {

// The libcurl functions the platform calls, by their names without "curl_".
// clang-format off
#define ZRV_CURL_FUNCTIONS(F) \
    F(global_init) \
    F(easy_init) \
    F(easy_cleanup) \
    F(easy_setopt) \
    F(easy_getinfo) \
    F(easy_reset) \
    F(easy_strerror) \
    F(multi_init) \
    F(multi_cleanup) \
    F(multi_add_handle) \
    F(multi_remove_handle) \
    F(multi_perform) \
    F(multi_poll) \
    F(multi_info_read) \
    F(slist_append) \
    F(slist_free_all)
// clang-format on

struct CurlApi
{
#define ZRV_CURL_FIELD(name) decltype(&::curl_##name) name;
    ZRV_CURL_FUNCTIONS(ZRV_CURL_FIELD)
#undef ZRV_CURL_FIELD
};

// libcurl, loaded on the first call: only the processes that make a transfer load it
// (with its TLS, Kerberos, LDAP and SSH libraries). Throws LibraryUnavailable.
const CurlApi& libcurl();

} // namespace zrv
