/*
 * Tells the user that a service page's certificate was refused, in a critical OK-only box, then
 * ends the program as failed.
 */
#include "pages/UntrustedPage.h"

#include "pages/PageFlow.h"
#include "pages/ShowMessage.h"
#include "ui/MessageBox.h"

namespace zrv::setup {

void endOnUntrustedPage(PageFlow& flow, const QString& form, const QString& reason)
{
    showMessage({form + QStringLiteral(".certificateRefused"),
                 QStringLiteral("The service's page cannot be trusted: %1.").arg(reason),
                 MsgBox::OkOnly | MsgBox::Critical, QStringLiteral("Zorva Inside")});
    // The box is shown first because the end handler may leave the process.
    flow.endProgram(PageFlow::Failed);
}

} // namespace zrv::setup
