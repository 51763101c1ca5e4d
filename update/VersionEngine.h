#pragma once

#include "FileInfo.h"
#include "com/ComPtr.h"
#include "xml/XmlNode.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zrv {

class ReleaseView;

// The update engine: compares the setup server's release descriptor with the local
// copy in the installation folder, installs a release's files and lists them in the
// release information window. Every call is synchronous on the caller's thread.
// Failures throw ComError (msgCheckVersion and checkVersion show them instead).
class VersionEngine
{
public:
    using ViewProvider = std::function<ReleaseView&()>;

    // view gives the process's information window; the default is releaseView().
    explicit VersionEngine(ViewProvider view = {});
    ~VersionEngine();
    VersionEngine(const VersionEngine&) = delete;
    VersionEngine& operator=(const VersionEngine&) = delete;

    // Public operations, in slot order.
    void FillGridNewRelease(const QString& aType, const QString& atype2, const QString& language);
    XmlNodeList getListNodebyPath(const QString& path) const;
    XmlNode getNodebyPath(const QString& path) const; // null: nothing
    QString msgCheckVersion(const QString& location, const QString& version,
                            const QString& language);
    QString checkVersion(const QString& location, const QString& version, const QString& language);
    void setup(const QString& version, const QString& location, const ComPtr<IDispatch>& pgrbar,
               const QString& language);
    void updateMe(const QString& version, const QString& location, const ComPtr<IDispatch>& pgrbar,
                  const QString& language);
    void viewUpdate(const QString& version, const QString& location,
                    const ComPtr<IDispatch>& pgrbar, const QString& language);
    void viewLastRelease(const QString& aType, const QString& version, const QString& location,
                         const ComPtr<IDispatch>& pgrbar, const QString& language);
    QString checkUpdate(const QString& location, const QString& version, const QString& language);
    QString checkUpdatesSection(const QString& location, const QString& version,
                                const QString& language, const QString& section);

    // Descriptor operations, open to the library's own tests.
    void loadDescriptor(const QString& source); // "HTTP" or "LOCAL"; never fails
    QString getRemoteReleaseNumber(const QString& type, const QString& language) const;
    QString getLocalReleaseNumber(const QString& type, const QString& language) const;
    void setLocalReleaseNumber(const QString& type, const QString& number, const QString& language);
    QString getReleaseAttribute(const QString& type, const QString& name,
                                const QString& language) const;
    FileInfoList getSectionEntries(const QString& type, const QString& section,
                                   const QString& language) const;

    QString location() const; // as the last call that stores it passed it

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zrv
