#pragma once

#include <QString>

namespace zrv::service {

// What the sign-up pages of one language's site offer: the brand and the
// domains of the addresses they create. The dictionaries map the same domains
// (without their dots) to the service's hosts.
struct MailBrand
{
    QString language;
    QString mailName;      // "Zorva Mail"
    QString productName;   // "Zorva Inside"
    QString freeDomain;    // "zorva.co.uk"
    QString premiumDomain; // "zorvamax.co.uk"
};

// The brand of a language of the service profile; English for any other text.
const MailBrand& mailBrand(const QString& language);

} // namespace zrv::service
