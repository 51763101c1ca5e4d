#pragma once

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

namespace zrv {

// The GnuTLS symbols the platform uses, by their names without "gnutls_". free is a
// variable that holds GnuTLS's deallocator: call it as (*api.free)(p).
// clang-format off
#define ZRV_GNUTLS_SYMBOLS(F) \
    F(free) \
    F(x509_crt_init) \
    F(x509_crt_deinit) \
    F(x509_crt_import) \
    F(x509_crt_list_import2) \
    F(x509_crt_export2) \
    F(x509_crt_get_fingerprint) \
    F(x509_crt_get_dn3) \
    F(x509_crt_get_ca_status) \
    F(x509_trust_list_init) \
    F(x509_trust_list_deinit) \
    F(x509_trust_list_add_system_trust) \
    F(x509_trust_list_add_trust_mem) \
    F(x509_trust_list_verify_crt2) \
    F(certificate_verification_status_print)
// clang-format on

struct GnuTlsApi
{
#define ZRV_GNUTLS_FIELD(name) decltype(&::gnutls_##name) name;
    ZRV_GNUTLS_SYMBOLS(ZRV_GNUTLS_FIELD)
#undef ZRV_GNUTLS_FIELD
};

// GnuTLS, loaded on the first call: only the processes that check a certificate load
// it. Throws LibraryUnavailable.
const GnuTlsApi& libgnutls();

} // namespace zrv
