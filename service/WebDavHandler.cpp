/*
 * Answers the setup program's account check over WebDAV. OPTIONS advertises the methods, and any
 * method other than OPTIONS or PROPFIND gets a 405. PROPFIND is proved by Basic or Digest against
 * the account store. Only the account's own folder gets a 207 that names it as a collection and
 * carries the account cookie. A failed proof returns the 401 that authenticate prepared, with both
 * challenges and a stale flag when the Digest nonce had expired.
 */
#include "WebDavHandler.h"

#include "AccountCookie.h"

namespace zrv::service {

namespace {

HttpResponse multistatus(const Account& account)
{
    // The local part is percent-encoded except for "@", ".", "_", "-" and "+", so the href stays
    // one segment: "jo sé" gives the href "/jo%20s%C3%A9/".
    const QByteArray folder = account.localPart().toUtf8().toPercentEncoding("@._-+");
    HttpResponse response;
    response.status = 207;
    response.contentType = "text/xml; charset=\"utf-8\"";
    response.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/" +
                    folder +
                    "/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>"
                    "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
                    "</D:propstat></D:response></D:multistatus>\n";
    response.addHeader("Set-Cookie", AccountCookie::header(account));
    return response;
}

} // namespace

HttpResponse WebDavHandler::challenge(bool stale) const
{
    HttpResponse response = HttpResponse::text(401, "Authentication required");
    response.addHeader("WWW-Authenticate", m_authentication.basicChallenge());
    response.addHeader("WWW-Authenticate", m_authentication.digestChallenge(stale));
    return response;
}

// Starts with a plain 401 in refusal, so every failing path has one to return; only a stale Digest
// nonce replaces it with a stale challenge.
std::optional<Account> WebDavHandler::authenticate(const HttpRequest& request,
                                                   HttpResponse* refusal) const
{
    *refusal = challenge(false);
    const QByteArray authorization = request.header("authorization");
    // A header that parses as Basic is judged by its password alone and never falls through to
    // Digest.
    if (const std::optional<BasicCredentials> basic = HttpAuthentication::basic(authorization)) {
        const QString user = QString::fromUtf8(basic->user);
        if (!m_accounts.verifyPassword(user, basic->password))
            return std::nullopt;
        return m_accounts.find(user);
    }
    QByteArray user;
    const DigestResult result = m_authentication.checkDigest(
        authorization, request.method, request.target,
        [this](const QByteArray& name) { return m_accounts.digestHa1(QString::fromUtf8(name)); },
        &user);
    if (result == DigestResult::StaleNonce)
        *refusal = challenge(true);
    if (result != DigestResult::Accepted)
        return std::nullopt;
    return m_accounts.find(QString::fromUtf8(user));
}

HttpResponse WebDavHandler::handle(const HttpRequest& request) const
{
    if (request.method == "OPTIONS") {
        HttpResponse response = HttpResponse::text(200, "");
        response.addHeader("DAV", "1");
        response.addHeader("Allow", "OPTIONS, PROPFIND");
        return response;
    }
    if (request.method != "PROPFIND") {
        HttpResponse response = HttpResponse::text(405, "Method not allowed");
        response.addHeader("Allow", "OPTIONS, PROPFIND");
        return response;
    }
    HttpResponse refusal;
    const std::optional<Account> account = authenticate(request, &refusal);
    if (!account)
        return refusal;
    // The path loses its leading "/" and one trailing "/", and is lower-cased before the
    // comparison, so "/Jo/" is compared as "jo".
    QByteArray folder = request.path.mid(1);
    if (folder.endsWith('/'))
        folder.chop(1);
    if (QString::fromUtf8(folder).toLower() != account->localPart())
        return HttpResponse::text(404, "No such folder");
    return multistatus(*account);
}

} // namespace zrv::service
