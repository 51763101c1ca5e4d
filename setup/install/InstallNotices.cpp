/*
 * Builds the three closing messages about the installation's outcome, each under the product title
 * with only an OK button, taking their ids from InstallNoticeIds by position. The roll-back and
 * recovery notices change their text and icon depending on whether anything could not be undone.
 * The extras notice always lists what failed.
 */
#include "install/InstallNotices.h"

#include "ui/MessageBox.h"

namespace zrv::setup {
namespace {

const QString ProductTitle = QStringLiteral("Zorva Inside");

// Starts with a blank line and indents each item by two spaces; for example, a and b give "\n\n
// a\n  b".
QString listed(const QStringList& items)
{
    return QStringLiteral("\n\n  ") + items.join(QStringLiteral("\n  "));
}

} // namespace

// Order matters: the builders below pick their ids by index 0, 1 and 2.
const QStringList InstallNoticeIds = {QStringLiteral("SetupZI.rolledBack"),
                                      QStringLiteral("SetupZI.recovered"),
                                      QStringLiteral("FrmSuccess.notDone")};

Message rolledBackNotice(const QStringList& notUndone)
{
    if (notUndone.isEmpty())
        return {
            InstallNoticeIds[0],
            QStringLiteral(
                "Zorva Inside was not installed. Every change that setup had made to this computer "
                "has been undone."),
            MsgBox::OkOnly | MsgBox::Information, ProductTitle};
    // A roll-back that left changes behind is Critical, while the same case at recovery is only an
    // Exclamation.
    return {InstallNoticeIds[0],
            QStringLiteral(
                "Zorva Inside was not installed, and setup could not undo these of its changes:") +
                listed(notUndone),
            MsgBox::OkOnly | MsgBox::Critical, ProductTitle};
}

Message recoveredNotice(const QStringList& notUndone)
{
    if (notUndone.isEmpty())
        return {
            InstallNoticeIds[1],
            QStringLiteral(
                "The last installation of Zorva Inside on this computer did not end. The changes "
                "it had made have been undone."),
            MsgBox::OkOnly | MsgBox::Information, ProductTitle};
    return {
        InstallNoticeIds[1],
        QStringLiteral(
            "The last installation of Zorva Inside on this computer did not end, and these of its "
            "changes could not be undone:") +
            listed(notUndone),
        MsgBox::OkOnly | MsgBox::Exclamation, ProductTitle};
}

Message extrasNotDoneNotice(const QStringList& extras)
{
    return {InstallNoticeIds[2],
            QStringLiteral("Zorva Inside is installed, but these could not be done:") +
                listed(extras),
            MsgBox::OkOnly | MsgBox::Exclamation, ProductTitle};
}

} // namespace zrv::setup
