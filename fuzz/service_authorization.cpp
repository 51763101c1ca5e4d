// The Authorization header of the WebDAV host, read as Basic and as Digest. The text
// "{nonce}" in the input becomes a nonce the service has just handed out, so that a
// Digest answer gets past the nonce check. Basic credentials that the header yields
// must come back the same from a header that encodes them afresh.

#include "FuzzCheck.h"
#include "HttpAuthentication.h"

#include <cstdint>

using namespace zrv::service;

namespace {

const QByteArray Realm = "Zorva WebDAV";
const QByteArray User = "anna@zorva.co.uk";

const HttpAuthentication& authentication()
{
    static const HttpAuthentication a(Realm);
    return a;
}

QByteArray storedHa1(const QByteArray& user)
{
    return user == User ? QByteArray(32, '\x5a') : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HttpAuthentication& auth = authentication();
    QByteArray header(reinterpret_cast<const char*>(data), qsizetype(size));
    if (header.contains("{nonce}"))
        header.replace(
            "{nonce}",
            HttpAuthentication::digestFields(auth.digestChallenge(false)).value("nonce"));

    if (const std::optional<BasicCredentials> basic = HttpAuthentication::basic(header)) {
        const std::optional<BasicCredentials> again =
            HttpAuthentication::basic("Basic " + (basic->user + ':' + basic->password).toBase64());
        zrv::fuzz::require(again && again->user == basic->user &&
                               again->password == basic->password,
                           "Basic credentials survive encoding afresh");
    }
    HttpAuthentication::digestFields(header);
    QByteArray user;
    auth.checkDigest(header, "PROPFIND", "/anna", storedHa1, &user);
    return 0;
}
