/*
 * Lists where an installed release's files belong, reading the saved descriptor copy through the
 * machine's path mapping. missingFiles then filters that list down to targets the machine lacks.
 */
#include "install/ReleaseFiles.h"

#include "ReleaseDestination.h"
#include "install/MachineFile.h"
#include "machine/Machine.h"
#include "xml/XmlDocument.h"

#include <exception>

namespace zrv::setup {

QStringList releaseFileTargets(const QString& localCopy, const QString& language,
                               const InstallTarget& target)
{
    XmlDocument copy;
    // A load that fails and a path mapping that throws both give an empty list, as a descriptor
    // with no entries would.
    try {
        if (!copy.load(Machine::current().mapPath(localCopy)))
            return {};
    } catch (const std::exception&) {
        return {};
    }
    // Section elements of the release, then their file entries.
    const QString entries = QStringLiteral("//setup/%1/%2/*/*").arg(language, target.typeVersion);
    QStringList targets;
    for (const XmlNode& entry : copy.selectNodes(entries))
        targets.append(
            releaseDestination(entry.attribute(QStringLiteral("destination")), target.installPath) +
            entry.localName());
    return targets;
}

QStringList missingFiles(const QStringList& targets)
{
    QStringList missing;
    for (const QString& target : targets) {
        // A folder at a target counts as missing, since only a regular file passes.
        if (!machineHoldsFile(target))
            missing.append(target);
    }
    return missing;
}

} // namespace zrv::setup
