#pragma once

#include "com/ComInterfaces.h"
#include "com/ComPtr.h"
#include "config/InstallTarget.h"

#include <QString>

namespace zrv::setup {

// How long the update engine's registration may take before the engine is created
// anyway; the registration tool normally ends in well under a second.
constexpr int UpdateEngineRegistrationTimeoutMs = 30000;

// Has the update engine install the release's files: waits for the registration that
// was started when its library was dropped (its process id), creates VersionEngine by
// its class identifier and calls setup early-bound with the target's typeVersion and
// serveurHTTP and the language, the progress bar going along. Returns what failed, empty
// when setup reported success: the engine that could not be created, or setup's error.
QString runUpdateEngineSetup(qint64 registration, const ComPtr<IDispatch>& progressBar,
                             const InstallTarget& target, const QString& language);

} // namespace zrv::setup
