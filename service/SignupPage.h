#pragma once

#include "MailBrands.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zrv::service {

// One page of the sign-up site: the brand's frame, a content template and the
// hidden fields through which the page steers the setup program's own buttons.
struct SignupPage
{
    QString title;
    QString content; // a page template name, such as "step-address.html"
    QHash<QString, QString> values;
    QString currentStep = QStringLiteral("1");
    QString totalSteps = QStringLiteral("4");
    bool backButton = true;
    bool nextButton = true;
    QString error;

    // The script that the setup program runs for its Next button.
    static constexpr const char* SubmitCode = "document.forms['signup'].submit();";

    QByteArray render(const MailBrand& brand) const;
};

} // namespace zrv::service
