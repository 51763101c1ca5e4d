#include "config/DictionaryText.h"

#include "com/Automation.h"
#include "config/WizardState.h"

namespace zrv::setup {

QString dictionaryText(const QString& key)
{
    IDispatch* engine = WizardState::instance().languageEngine.get();
    if (!engine) {
        trace(QStringLiteral("no dictionary for \"%1\"").arg(key));
        return {};
    }
    try {
        return callByName(engine, QStringLiteral("getWord"), QVariantList{key}).toString();
    } catch (const ComError& e) {
        trace(QStringLiteral("getWord \"%1\": %2").arg(key, e.description()));
        return {};
    }
}

} // namespace zrv::setup
