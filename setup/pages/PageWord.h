#pragma once

#include <QString>

#include <optional>

namespace zrv::setup {

// The dictionary's text of key for a page's control; nothing when there is no dictionary
// (traced), so that the control keeps its design text.
std::optional<QString> pageWord(const QString& key);

// Gives the control the dictionary's text of key, or leaves its design text.
template<class Control> void setPageWord(Control& control, const QString& key)
{
    if (const auto word = pageWord(key))
        control.setText(*word);
}

} // namespace zrv::setup
