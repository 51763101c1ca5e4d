#pragma once

#include <QString>
#include <filesystem>

namespace zrv {

// The SHA-256 digest of a file's content as lower-case hex; empty when it cannot be read.
QString sha256OfFile(const std::filesystem::path& file);

} // namespace zrv
