/*
 * Reads dictionary texts by calling the language engine's getWord by name; dictionaryText turns
 * any engine failure into a trace and an empty text.
 */
#include "config/WizardLanguage.h"

#include "com/Automation.h"
#include "com/ComError.h"
#include "machine/Debug.h"

namespace zrv::setup {

QString WizardLanguage::getWord(const QString& key) const
{
    return callByName(languageEngine.get(), QStringLiteral("getWord"), {key}).toString();
}

QString WizardLanguage::dictionaryText(const QString& key) const
{
    try {
        return getWord(key);
    } catch (const ComError& e) {
        trace(QStringLiteral("getWord \"%1\": %2").arg(key, e.description()));
        // The caller cannot tell this from a key that the dictionary lacks.
        return {};
    }
}

} // namespace zrv::setup
