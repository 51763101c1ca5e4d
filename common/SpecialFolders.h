#pragma once

#include <QString>
#include <cstdint>

namespace zrv {

// The path of a shell special folder (0 desktop, 2 Programs menu, 37 system,
// 38 Program Files, 43 Common Files) without a trailing "\"; the empty text for
// any other identifier. Callers pass 0 as flags.
QString getFolderPath(std::int32_t id, std::int32_t flags);

// text up to its first zero character.
QString trimAtNull(const QString& text);

} // namespace zrv
