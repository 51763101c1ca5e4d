#include "config/DictionaryWord.h"

#include "com/Automation.h"
#include "config/WizardState.h"

namespace zrv::setup {

QString getWord(const QString& key)
{
    return callByName(WizardState::instance().languageEngine.get(), QStringLiteral("getWord"), {key})
        .toString();
}

} // namespace zrv::setup
