#pragma once

#include <QString>

namespace zrv::setup {

// The loaded dictionary's text for key (getWord of the wizard state's dictionary
// service); the empty text when there is no dictionary or the call fails.
QString dictionaryWord(const QString& key);

} // namespace zrv::setup
