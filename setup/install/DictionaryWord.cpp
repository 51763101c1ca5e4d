/*
 * Looks up one dictionary word by calling getWord on the wizard state's language engine through
 * automation. It gives empty text when no engine is loaded or the call throws ComError, which is
 * traced with the key.
 */
#include "install/DictionaryWord.h"

#include "com/Automation.h"
#include "config/WizardState.h"

namespace zrv::setup {

QString dictionaryWord(const QString& key)
{
    IDispatch* engine = WizardState::instance().languageEngine.get();
    if (!engine)
        return {};
    try {
        return callByName(engine, QStringLiteral("getWord"), {key}).toString();
    } catch (const ComError& error) {
        trace(QStringLiteral("getWord(%1): %2").arg(key, error.description()));
        return {};
    }
}

} // namespace zrv::setup
