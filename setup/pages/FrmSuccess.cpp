#include "pages/FrmSuccess.h"

namespace zrv::setup {

FrmSuccess::FrmSuccess() : Page(QStringLiteral("FrmSuccess"), QSize(7125, 6270))
{
}

void FrmSuccess::offerPaidOptions(bool)
{
}

void FrmSuccess::lockMailClient(MailClient)
{
}

void FrmSuccess::hideMailClients()
{
}

} // namespace zrv::setup
