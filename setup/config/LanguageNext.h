#pragma once

#include "com/ComInterfaces.h"
#include "com/ComPtr.h"
#include "config/InstallTarget.h"
#include "config/Message.h"
#include "config/WizardLanguage.h"

#include <QString>

namespace zrv::setup {

// What the language page's Next needs of the page: its window title and the texts its
// language set.
struct LanguageNextTexts
{
    QString windowTitle;
    QString noConnection;
    QString alreadyInstalled;
    QString outlookRunning;
};

// How Next ended: the wizard goes on to the check page, or the program ends with the
// status.
struct LanguageNextResult
{
    bool proceed = false;
    int status = 0;
};

// The start-up checks, the dictionary service and the fields of the language and the
// install target, in the order the page runs them; the page then hands over. Its
// messages and its question go to show, in order, before it returns.
LanguageNextResult languageNext(const LanguageNextTexts& texts, const QString& selectedItem,
                                WizardLanguage& words, InstallTarget& target,
                                const MessageSink& show);

// The address of an earlier installation on this machine, or the empty text.
QString isZorvaInsideInstalled();

// A new dictionary service with the dictionary at languageFile loaded; null, traced,
// when either fails.
ComPtr<IDispatch> loadLanguageEngine(const QString& languageFile);

// After the dictionary at languageFile did not load: when its server fails (a 5xx
// status), the message that says so in the language of words, the status and the URL
// noted as the cause; else none.
Messages dictionaryServerFailure(const QString& languageFile, const WizardLanguage& words,
                                 const QString& page);

} // namespace zrv::setup
