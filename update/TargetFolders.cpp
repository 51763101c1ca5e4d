/*
 * Maps Windows-style target names to host paths and matches file names without regard to case, as
 * the machine does. hostTarget caches each Windows folder's host path and creates each destination
 * once through FileInstaller. It then looks a plain file name up in a cached listing of its host
 * folder, keyed by case-folded name. placed() adds a newly written file to that listing, so later
 * lookups see it without reading the folder again.
 */
#include "TargetFolders.h"

#include "FileInstaller.h"
#include "machine/Machine.h"

#include <algorithm>
#include <system_error>

namespace zrv {
namespace {

namespace fs = std::filesystem;

QString hostText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// A name that cannot lead anywhere but into its folder.
bool isPlainName(const QString& name)
{
    // Rejects empty names, "." and "..", and any backslash, slash or colon.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'\\') && !name.contains(u'/') && !name.contains(u':');
}

} // namespace

fs::path TargetFolders::hostTarget(const QString& destination, const QString& name)
{
    const QString target = destination + name;
    // Splits at the last backslash or slash; with neither, cut is 0 and the whole target is the
    // file name. "C:\App\" plus "lib/x.dll" gives folder "C:\App\lib/" and name "x.dll".
    const qsizetype cut = std::max(target.lastIndexOf(u'\\'), target.lastIndexOf(u'/')) + 1;
    const QString windowsFolder = target.left(cut);
    const QString fileName = target.mid(cut);
    auto folder = m_hostFolders.constFind(windowsFolder);
    if (folder == m_hostFolders.constEnd()) {
        // The result is discarded; the call runs only so that a refused target throws before any
        // folder is made.
        Machine::current().mapPath(target); // refuses what lies outside the machine
        if (!m_madeDestinations.contains(destination)) {
            FileInstaller::makePath(destination);
            m_madeDestinations.insert(destination);
        }
        folder = m_hostFolders.insert(windowsFolder, Machine::current().mapPath(windowsFolder));
    }
    if (!isPlainName(fileName))
        return Machine::current().mapPath(target);
    const QStringList existing = listing(*folder).value(fileName.toCaseFolded());
    if (existing.isEmpty())
        return *folder / fileName.toStdString();
    // Found as the machine finds it: the exact spelling, else the first in byte order.
    const QString found = existing.contains(fileName)
                              ? fileName
                              : *std::min_element(existing.begin(), existing.end(),
                                                  [](const QString& a, const QString& b) {
                                                      // Compares UTF-8 bytes, so "Readme" sorts before
                                                      // "readme".
                                                      return a.toUtf8() < b.toUtf8();
                                                  });
    return Machine::current().mapPath(windowsFolder + found);
}

void TargetFolders::placed(const fs::path& host)
{
    const QString name = hostText(host.filename());
    // operator[] creates an empty list for a case-folded name not seen before.
    QStringList& names = listing(host.parent_path())[name.toCaseFolded()];
    if (!names.contains(name))
        names.append(name);
}

TargetFolders::Listing& TargetFolders::listing(const fs::path& folder)
{
    const QString key = hostText(folder);
    auto found = m_listings.find(key);
    if (found != m_listings.end())
        return *found;
    Listing names;
    std::error_code error;
    // An error, such as a missing folder, ends the loop. Whatever was read, possibly nothing, is
    // still cached, so the folder is not read again.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const QString name = hostText(it->path().filename());
        names[name.toCaseFolded()].append(name);
    }
    return *m_listings.insert(key, names);
}

} // namespace zrv
