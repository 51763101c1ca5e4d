#pragma once

#include "com/ComInterfaces.h"
#include "com/ComPtr.h"

#include <QString>

namespace zrv::setup {

// The language the user chose and what it selects: the tracking code, the service's
// domain suffix, the brand, and the dictionary service with the dictionary loaded.
struct WizardLanguage
{
    QString language; // lower case, as in the release descriptor
    QString targetCode;
    QString domainSuffix;
    QString brand;
    QString languageFile;
    ComPtr<IDispatch> languageEngine;

    // The loaded dictionary's text for key (empty for a key it does not know). Throws
    // ComError when no dictionary is loaded, or when the engine fails the call.
    QString getWord(const QString& key) const;
    // The same, but the empty text when there is no engine or it fails (traced).
    QString dictionaryText(const QString& key) const;
};

} // namespace zrv::setup
