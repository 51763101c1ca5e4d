#include "pages/FrmWelcome.h"

namespace zrv::setup {

FrmWelcome::FrmWelcome() : Page(QStringLiteral("FrmWelcome"), QSize(7185, 6375))
{
}

} // namespace zrv::setup
