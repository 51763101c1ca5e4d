#include "config/DictionaryText.h"

#include "com/ComError.h"
#include "config/DictionaryWord.h"
#include "config/WizardState.h"

namespace zrv::setup {

QString dictionaryText(const QString& key)
{
    try {
        return getWord(key);
    } catch (const ComError& e) {
        trace(QStringLiteral("getWord \"%1\": %2").arg(key, e.description()));
        return {};
    }
}

} // namespace zrv::setup
