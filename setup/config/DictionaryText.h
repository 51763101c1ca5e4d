#pragma once

#include <QString>

namespace zrv::setup {

// The dictionary's text of a key, asked of the wizard state's language engine by name;
// the empty text when there is no engine or it fails (the failure is traced).
QString dictionaryText(const QString& key);

} // namespace zrv::setup
