/*
 * Builds, once, the list of every message-box id that an answer file may answer. The list starts
 * with the install notices' ids, followed by "page.purpose" strings for each page, and the
 * descriptor ids are added to each page that fetches the release descriptor. isMessageBoxId tests
 * a string against this list.
 */
#include "config/MessageBoxIds.h"

#include "install/InstallNotices.h"

#include <initializer_list>

namespace zrv::setup {
namespace {

// Joins the page to each purpose with a dot, keeping the purposes' order. For example,
// ofPage("VersionEngine", {"failure"}) gives "VersionEngine.failure".
QStringList ofPage(const char* page, std::initializer_list<const char*> purposes)
{
    QStringList ids;
    for (const char* purpose : purposes)
        ids << QLatin1String(page) + u'.' + QLatin1String(purpose);
    return ids;
}

// What fetching the release descriptor can say, under the fetching page's name.
QStringList descriptorIds(const char* page)
{
    return ofPage(page, {"untrustedService", "msgBoxServerNotFound", "msgBoxFileNotFound",
                         "msgBoxAccountNotFound", "descriptorRefused", "descriptorNotLoaded"});
}

QStringList allIds()
{
    QStringList ids = InstallNoticeIds;
    ids << ofPage("SetupZI", {"notUndone"})
        << ofPage("FrmSelectLanguage",
                  {"noRights", "diskFull", "serverFailure", "instanceLock", "uninstallRunning",
                   "journal", "info", "noConnection", "alreadyInstalled", "mailClientRunning",
                   "dictionaryFailed", "languageFailure"})
        << descriptorIds("FrmSelectLanguage")
        << ofPage("Frmsignup", {"noConnection", "diskFull", "serverFailure", "emptyFields",
                                "emailError", "unknownDomain", "connectionFailed",
                                "msgBoxAccountNotFound", "dictionaryFailed", "languageFailure"})
        << descriptorIds("Frmsignup") << ofPage("frm_choice", {"certificateRefused"})
        << ofPage("frm_registration", {"noAnswer", "cancel", "certificateRefused"})
        << ofPage("frmSetup", {"cancelInstall", "diskFull", "installFailed", "outlookProfile",
                               "emailError", "releaseFileFailure"})
        << descriptorIds("frmSetup") << ofPage("FrmSuccess", {"noTrayProgram"})
        << ofPage("LanguageEngine", {"status401", "status404", "status", "fileFailed",
                                     "downloadFailed", "connection"})
        << ofPage("VersionEngine", {"failure"});
    // The lists overlap, so duplicates must go. For example, "Frmsignup.msgBoxAccountNotFound"
    // comes both from the Frmsignup purposes and from descriptorIds("Frmsignup"). The first
    // occurrence keeps its place.
    ids.removeDuplicates();
    return ids;
}

} // namespace

const QStringList& messageBoxIds()
{
    // A function-local static, built on the first call only, so every later call returns the same
    // list.
    static const QStringList ids = allIds();
    return ids;
}

bool isMessageBoxId(const QString& id)
{
    // An exact, case-sensitive match against the whole id.
    return messageBoxIds().contains(id);
}

} // namespace zrv::setup
