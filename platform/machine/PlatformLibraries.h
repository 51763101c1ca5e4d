#pragma once

#include <filesystem>

namespace zrv {

// The library of this file name built beside the platform library (where the machine and
// the tools find the platform's other libraries); empty when the platform library's own
// file is unknown.
std::filesystem::path platformLibrary(const char* fileName);

} // namespace zrv
