#pragma once

#include <QString>

namespace zrv::tools {

// What the uninstaller says, in the language the product was installed in. Each text
// holds "%1" where the product's name goes.
struct UninstallTexts
{
    QString product; // the brand's product name, the boxes' title
    QString confirm;
    QString done;
    QString failed;   // followed by what could not be undone
    QString damaged;  // followed by the journal's own words
    QString busy;     // the setup or another uninstaller is changing the machine
    QString noRecord; // no installation recorded that could be undone
};

// The texts of a language word as the product keeps it ("english", "french", ...);
// English for any other word.
const UninstallTexts& uninstallTexts(const QString& language);

} // namespace zrv::tools
