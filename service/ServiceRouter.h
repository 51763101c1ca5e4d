#pragma once

#include "AccountStore.h"
#include "FaultInjector.h"
#include "HostRouter.h"
#include "HttpMessage.h"
#include "Placeholders.h"
#include "PublishedFiles.h"
#include "ServiceProfile.h"
#include "SignupHandler.h"
#include "SignupSessions.h"
#include "WebDavHandler.h"

namespace zrv::service {

// Every request of the service: faults first (when asked for), then the part of
// the service that the Host header names. Logs one line per request to stderr
// (and one more when a fault holds it back), never a query, a body or a credential.
class ServiceRouter : public HttpHandler
{
public:
    // The signer signs the setup server's descriptors; it must outlive the router.
    ServiceRouter(const ServiceProfile& profile, const QString& dataDir, AccountStore& accounts,
                  const FaultInjector& faults, const ReleaseSigner* signer = nullptr);

    HttpResponse handle(const HttpRequest& request) override;

private:
    HttpResponse route(const HttpRequest& request);

    HostRouter m_hosts;
    Placeholders m_placeholders;
    PublishedFiles m_setupFiles;
    PublishedFiles m_images;
    SignupSessions m_sessions;
    SignupHandler m_signup;
    WebDavHandler m_webDav;
    const FaultInjector& m_faults;
};

} // namespace zrv::service
