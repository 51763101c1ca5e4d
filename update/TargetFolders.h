#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <filesystem>

namespace zrv {

// Where the files of one pass go. Mapping a file that does not exist yet into the
// machine reads its whole folder (names match whatever their letter case); here each
// target folder is mapped, created and read once per pass, and the pass's own new
// files are added as they arrive, so that a release of many files into one folder
// costs no folder read per file.
class TargetFolders
{
public:
    // The host path of destination followed by name (the destination's folders created
    // first, as makePath does). The machine's rules hold: an existing file is found
    // whatever its letter case, a link out of the machine and a target outside it are
    // refused (std::exception).
    std::filesystem::path hostTarget(const QString& destination, const QString& name);
    // A file now at host, which hostTarget gave.
    void placed(const std::filesystem::path& host);

private:
    // The names of one host folder, by their case-folded form.
    using Listing = QHash<QString, QStringList>;
    Listing& listing(const std::filesystem::path& folder);

    QSet<QString> m_madeDestinations;
    QHash<QString, std::filesystem::path> m_hostFolders; // by Windows folder path
    QHash<QString, Listing> m_listings;                  // by host folder
};

} // namespace zrv
