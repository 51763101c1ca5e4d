/*
 * Runs the update engine's own installation step. It waits for the engine's component
 * registration, creates the engine by class identifier, then calls setup with copies of the
 * target's fields. Failures come back as a described text, not as an exception, and an empty
 * result means success.
 */
#include "install/UpdateEngineSetup.h"

#include "VersionEngineInterface.h"
#include "com/ComRuntime.h"
#include "com/ErrorInfo.h"
#include "install/ComponentRegistration.h"
#include "machine/Debug.h"

#include <exception>

namespace zrv::setup {

QString runUpdateEngineSetup(qint64 registration, const ComPtr<IDispatch>& progressBar,
                             const InstallTarget& target, const QString& wizardLanguage)
{
    // The engine's class is found through its registration, which runs beside us.
    if (!waitForRegistration({registration}, UpdateEngineRegistrationTimeoutMs))
        trace(QStringLiteral("the registration of the update engine did not end in time"));
    ComPtr<_VersionEngine> engine;
    try {
        engine = ComRuntime::createInstance<_VersionEngine>(VersionEngineClass::CLSID);
    } catch (const std::exception& error) {
        return QStringLiteral("The update engine could not be created: %1")
            .arg(QString::fromUtf8(error.what()));
    }
    // setup takes pointers, so the const inputs are copied into locals it may write to; nothing it
    // writes back is read afterwards.
    QString version = target.typeVersion;
    QString location = target.serveurHTTP;
    QString language = wizardLanguage;
    IDispatch* bar = progressBar.get();
    const HRESULT result = engine->setup(&version, &location, &bar, &language);
    // FAILED is true only for negative HRESULTs, so any success code, including S_FALSE, counts as
    // success.
    if (FAILED(result))
        return QStringLiteral("The update engine did not install the product's files: %1")
            .arg(errorFromHresult(result).description());
    return {};
}

} // namespace zrv::setup
