#include "pages/FrmChoice.h"

namespace zrv::setup {

FrmChoice::FrmChoice() : Page(QStringLiteral("frm_choice"), QSize(10140, 8895))
{
}

} // namespace zrv::setup
