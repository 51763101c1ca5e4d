#pragma once

#include <QString>

namespace zrv::setup {

// The path of a shell special folder followed by "\" (2 the user's Programs menu,
// 0 the desktop), or the empty text when the shell gives none.
QString specialFolderPath(int id);

} // namespace zrv::setup
