/*
 * Checks for install rights by making a folder with a name unique to this run in the system folder
 * and removing it again. It also turns a failed check into the message that ends the setup. That
 * message says the disk is full when drive C lacks room, and refuses for want of rights otherwise.
 * rightsRefusal runs the check again on each call.
 */
#include "install/AdminTest.h"

#include "SpecialFolders.h"
#include "install/DiskRoom.h"
#include "machine/Debug.h"
#include "machine/MachineFolders.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <exception>

namespace zrv::setup {

bool AdminTest()
{
    QString systemFolder = getFolderPath(37, 0);
    // When no path comes back, the fixed path below is tested instead.
    if (systemFolder.isEmpty())
        systemFolder = QStringLiteral("c:\\windows\\system32");
    // A name of this run alone: a folder that an earlier run left behind is neither in
    // the way nor removed.
    const QString folder =
        QStringLiteral("%1\\testZorva-%2-%3")
            .arg(systemFolder)
            .arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // Any std::exception from either call counts as no rights. That includes a removal that fails
    // after the folder was made, which leaves the folder behind and still returns false.
    try {
        makeFolder(folder);
        removeFolder(folder);
        return true;
    } catch (const std::exception& error) {
        trace(QStringLiteral("rights test: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

std::optional<Message> rightsRefusal(const QString& page, const QString& title)
{
    if (AdminTest())
        return std::nullopt;
    // The disk-room check runs only after a failed test, so a full disk is reported in place of
    // the rights refusal.
    if (const QString full = diskFullText(); !full.isEmpty())
        return Message{page + QStringLiteral(".diskFull"), full, MsgBox::Critical, title};
    return Message{page + QStringLiteral(".noRights"),
                   QStringLiteral("Sorry, you don't have the rights to install this application."),
                   MsgBox::Critical, title};
}

} // namespace zrv::setup
