/*
 * Finds the folder of Outlook's mail applet from the current user's control-panel registration and
 * drops the CDO payload row of the install sequence there. When that folder is unusable, it hands
 * the page the profile error to show instead.
 */
#include "config/OfficeOutlookCdo.h"

#include "Registry.h"
#include "install/MachineFile.h"
#include "install/PayloadCatalogue.h"
#include "machine/Debug.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"
#include "ui/MessageBox.h"

#include <algorithm>
#include <cstring>

namespace zrv::setup {
namespace {

const QString AppletName = QStringLiteral("mlcfg32.cpl");

const Payload& cdoPayload()
{
    const auto rows = installSequencePayloads();
    return *std::find_if(rows.begin(), rows.end(), [](const Payload& row) {
        // The payload is chosen by its resource name, not by its place in the sequence.
        return std::strcmp(row.resource, "DLL_CDO") == 0;
    });
}

} // namespace

qint64 installOfficeOutlookCdo(const MessageSink& tell)
{
    const QString applet =
        getKeyValue(HKEY_CURRENT_USER, QStringLiteral("Control Panel\\MMCPL"), AppletName)
            .toString();
    if (applet.isEmpty()) {
        trace(
            QStringLiteral("Office Outlook: no mail applet is registered; CDO.DLL is not placed"));
        return 0;
    }
    // Only the applet's name is cut, in any letter case: "C:\Office\MLCFG32.CPL" leaves
    // "C:\Office\".
    QString folder = QString(applet).remove(AppletName, Qt::CaseInsensitive);
    if (folder.trimmed().isEmpty() || !machineHoldsFolder(folder)) {
        tell({QStringLiteral("frmSetup.outlookProfile"), QStringLiteral("Office Outlook Error"),
              MsgBox::OkOnly, QString()});
        return 0;
    }
    // The file name is appended directly to the folder, so the folder needs its separator.
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    const Payload& cdo = cdoPayload();
    return dropPayload(cdo, folder + QLatin1String(cdo.fileName));
}

} // namespace zrv::setup
