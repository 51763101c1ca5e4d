#pragma once

#include "com/ComPtr.h"
#include "com/ComInterfaces.h"

#include <QString>

#include <atomic>
#include <memory>

namespace zrv::setup {

class StepsManager;

// The one record the pages share, created empty at start and never reset: pages
// overwrite single fields as the installation goes on. While the install run works on
// its own thread, the record is the run's; the pages read it again once it has ended.
struct WizardState
{
    qint16 payingOption = 0;
    QString targetCode;
    QString domainSuffix;
    QString language;
    std::atomic<bool> debugFlag = false; // set by trace(), from the install run's thread too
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
