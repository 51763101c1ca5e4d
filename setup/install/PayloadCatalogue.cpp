/*
 * Holds two fixed payload tables and hands them out as spans over static storage, so callers get
 * no copy. The language page's rows are also dropped here, each into the system folder under its
 * own file name.
 */
#include "install/PayloadCatalogue.h"

#include "install/SystemFolders.h"

namespace zrv::setup {
namespace {

using enum Placement;
using enum PayloadFolder;

// The rows are dropped and registered in this order.
constexpr Payload LanguagePage[] = {
    {"DLL_MSXML3", "msxml3.dll", System, KeepIfPresent, true},
    {"DLL_MSXML3R", "msxml3r.dll", System, KeepIfPresent, true},
    {"DLL_LANGUAGE", "zrv_language.dll", System, Replace, true},
};

constexpr Payload InstallSequence[] = {
    {"DLL_CDO", "CDO.DLL", MailApplet, Overwrite, true},
    {"OCX_FLEXWIZ", "FLEXWIZ.OCX", System, KeepIfPresent, false},
    {"OCA_FLEXWIZ", "FLEXWIZ.oca", System, KeepIfPresent, false},
    {"OCA_MSFLXGRD", "MSFLXGRD.oca", System, KeepIfPresent, false},
    {"OCX_MSFLXGRD", "MSFLXGRD.OCX", System, KeepIfPresent, false},
    {"DEP_MSFLXGRD", "MSFLXGRD.DEP", System, KeepIfPresent, false},
    {"DLL_ZRV_UPDATE", "zrv_update.dll", Install, Replace, true},
    {"ICON", "icon.ico", Install, KeepIfPresent, false},
};

// The number of blanks after "/s" in this page's registration command, against dropPayload's
// default of one.
constexpr int LanguagePageBlanks = 2;

} // namespace

std::span<const Payload> languagePagePayloads()
{
    return LanguagePage;
}

std::span<const Payload> installSequencePayloads()
{
    return InstallSequence;
}

QList<qint64> dropLanguageComponents()
{
    const QString folder = systemFolder() + u'\\';
    QList<qint64> registrations;
    // Every row appends a registration id. A row that is not registered would append 0, but all
    // three rows here are registered.
    for (const Payload& payload : LanguagePage)
        registrations.append(dropPayload(payload, folder + QString::fromLatin1(payload.fileName),
                                         LanguagePageBlanks));
    return registrations;
}

} // namespace zrv::setup
