/*
 * Looks up a page's dictionary word; a ComError is traced with the key and gives nothing, and
 * other exceptions propagate.
 */
#include "pages/PageWord.h"

#include "com/ComError.h"
#include "config/DictionaryWord.h"
#include "config/WizardState.h"

namespace zrv::setup {

std::optional<QString> pageWord(const QString& key)
{
    try {
        return getWord(key);
    } catch (const ComError& e) {
        trace(QStringLiteral("getWord \"%1\": %2").arg(key, e.description()));
        return std::nullopt;
    }
}

} // namespace zrv::setup
