#pragma once

#include <QString>

namespace zrv::setup {

// The loaded dictionary's text for key (empty for a key it does not know). Throws
// ComError when no dictionary is loaded, or when the engine fails the call.
QString getWord(const QString& key);

} // namespace zrv::setup
