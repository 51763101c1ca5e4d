#include "install/SetupStart.h"

#include "install/AdminTest.h"
#include "install/DiskRoom.h"
#include "install/InstallNotices.h"
#include "install/Installation.h"
#include "machine/InstanceLock.h"
#include "machine/Machine.h"
#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

// The program's exit statuses.
constexpr int Failed = 1;
constexpr int AlreadyRunning = 3;

SetupStart failed(const QString& id, const QString& text)
{
    return {false, Failed, {{id, text, MsgBox::Critical, QStringLiteral("Zorva Inside")}}};
}

} // namespace

SetupStart startSetup(const QString& page)
{
    if (const auto refusal = rightsRefusal(page, QStringLiteral("Zorva Inside")))
        return {false, Failed, {*refusal}};
    try {
        if (!acquireInstanceLock(QStringLiteral("SetupZI")))
            return {false, AlreadyRunning, {}};
    } catch (const std::exception& e) {
        return failed(page + QStringLiteral(".instanceLock"), QString::fromUtf8(e.what()));
    }
    Installation& installation = Installation::instance();
    try {
        if (installation.open(Machine::current().root()) == 0)
            return {true, 0, {}};
    } catch (const std::exception& e) {
        const QString cause = QString::fromUtf8(e.what());
        if (const QString full = diskFullText(); !full.isEmpty()) {
            installation.noteCause(cause);
            return failed(page + QStringLiteral(".diskFull"), full);
        }
        return failed(page + QStringLiteral(".journal"),
                      QStringLiteral("Zorva Inside cannot be installed: %1").arg(cause));
    }
    return {true, 0, {recoveredNotice(installation.recoveryFailures())}};
}

} // namespace zrv::setup
