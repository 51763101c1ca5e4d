#pragma once

#include "com/ComPtr.h"
#include "com/ComInterfaces.h"

#include <QString>

#include <memory>

namespace zrv::setup {

class StepsManager;

// The one record the pages share, created empty at start and never reset: pages
// overwrite single fields as the installation goes on.
struct WizardState
{
    qint16 payingOption = 0;
    QString targetCode;
    QString domainSuffix;
    QString language;
    bool debugFlag = false;
    QString brand;
    QString serveurHTTP;
    QString typeVersion;
    QString languageFile;
    ComPtr<IDispatch> languageEngine;
    QString installPath;
    QString accountType;
    QString country;
    QString userName;
    QString passUser;
    QString emailUser;
    QString serveurWEBDAV;
    QString emailDomain;
    QString platform;
    std::shared_ptr<StepsManager> stepsManager;

    // The process's record.
    static WizardState& instance();

private:
    WizardState() = default;
};

// Debug trace: marks the state and writes to the debug channel only.
void trace(const QString& message);

} // namespace zrv::setup
