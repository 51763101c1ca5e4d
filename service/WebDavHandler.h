#pragma once

#include "AccountStore.h"
#include "HttpAuthentication.h"
#include "HttpMessage.h"

#include <optional>

namespace zrv::service {

// The account check of the WebDAV host: PROPFIND on "/" + local part with the
// whole address and the password, by Basic or Digest (SHA-256) authentication.
// 207 with the account cookie when they match, 401 with both challenges when
// they do not, 404 for any folder but the account's own.
class WebDavHandler
{
public:
    explicit WebDavHandler(const AccountStore& accounts)
        : m_accounts(accounts), m_authentication(AccountStore::DigestRealm)
    {
    }
    HttpResponse handle(const HttpRequest& request) const;

private:
    // The account the request proves, or the 401 to send.
    std::optional<Account> authenticate(const HttpRequest& request, HttpResponse* refusal) const;

    HttpResponse challenge(bool stale) const;

    const AccountStore& m_accounts;
    HttpAuthentication m_authentication;
};

} // namespace zrv::service
