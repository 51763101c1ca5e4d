#pragma once

#include <QString>

namespace zrv::setup {

// The machine's system folder, "c:\windows\system32" when the shell gives none; no
// trailing "\", so file names join with "\".
QString systemFolder();

// The machine's Program Files folder, "c:\Program Files" when the shell gives none;
// no trailing "\".
QString programFilesFolder();

} // namespace zrv::setup
