#pragma once

#include "FileInfo.h"
#include "xml/XmlNode.h"

#include <QHash>
#include <QString>
#include <filesystem>
#include <memory>

namespace zrv {

class XmlDocument;

// The two copies of the release descriptor "oi_setup.xml": the setup server's
// (remote, fetched from location) and the installation folder's (local, below
// appPath). Lookups on a copy never loaded fail with an object error, except those
// that answer empty texts.
class ReleaseDescriptors
{
public:
    ReleaseDescriptors();
    ~ReleaseDescriptors();

    // The remote copy's text; empty for any status but 200, a failed request, or a
    // descriptor that the release key named in the service profile does not prove.
    struct RemoteText
    {
        QString text;
        bool signedByKey = false; // proven by the release key
        QString refusal;          // why a descriptor that came was refused
    };
    static RemoteText getDescriptorText(const QString& location);
    // Where the local copy lives: appPath followed by "oi_setup.xml", inside the machine.
    static std::filesystem::path localFile();

    // "HTTP" or "LOCAL"; any other word loads nothing. Never fails.
    void loadDescriptor(const QString& source, const QString& location);
    // Makes text the remote copy; text that does not parse leaves it empty. Never fails.
    void loadRemoteText(const QString& text);
    // Whether the remote copy was proven by the release key: then every file entry must
    // carry its digest.
    bool remoteSigned() const { return m_remoteSigned; }
    // Why the last remote copy fetched was refused; empty when it was not.
    QString remoteRefusal() const { return m_remoteRefusal; }
    // Reloads the local copy; false (and an empty copy) when it cannot be read.
    bool reloadLocal();

    QString getRemoteReleaseNumber(const QString& type, const QString& language) const;
    QString getReleaseAttribute(const QString& type, const QString& name,
                                const QString& language) const;
    QString getLocalReleaseNumber(const QString& type, const QString& language) const;
    void setLocalReleaseNumber(const QString& type, const QString& number, const QString& language);

    // Every remote entry of a section, in document order.
    XmlNodeList remoteEntries(const QString& type, const QString& section,
                              const QString& language) const;
    FileInfoList getSectionEntries(const QString& type, const QString& section,
                                   const QString& language) const;
    // The local entries of a section by file name, the first of a name winning, as a
    // lookup of the entry's path would find it.
    QHash<QString, XmlNode> localEntries(const QString& type, const QString& section,
                                         const QString& language) const;

    // Changes of the local copy during a pass. The copy is saved after every change while
    // it is small; once it is large, after a run of changes that grows with it, so that
    // the bytes written per file stay bounded however many files a release lists (saving
    // it whole for each would cost the square of their number). It never lists a file
    // that is not in place: at worst, after a crash, it misses some that are, and the
    // next pass installs those again. saveLocalChanges writes what is left.
    //
    // Records a remote entry in the local copy's section, creating the section and its
    // parents when missing; returns the new local node.
    XmlNode recordLocalEntry(const XmlNode& remoteEntry, const QString& type,
                             const QString& section, const QString& language);
    void setLocalVersion(XmlNode localEntry, const QString& version);
    // Removes every local entry of that name from the section: the file is not installed.
    void forgetLocalEntry(const QString& type, const QString& section, const QString& language,
                          const QString& name);
    void saveLocalChanges();

    const XmlDocument& remote() const;
    const XmlDocument& local() const;

private:
    // A document's release elements by release path, each looked up once per document:
    // a path that starts with "//" reads the whole document.
    using ReleaseElements = QHash<QString, XmlNodeList>;
    static const XmlNodeList& releases(const XmlDocument& document, ReleaseElements& found,
                                       const QString& type, const QString& language);
    // The nodes of the section pattern.
    static XmlNodeList sectionEntries(const XmlDocument& document, ReleaseElements& found,
                                      const QString& type, const QString& section,
                                      const QString& language);
    XmlNode childElement(XmlNode parent, const QString& name);
    void localChanged(qsizetype addedElements);
    void saveLocal();

    std::unique_ptr<XmlDocument> m_remote;
    bool m_remoteSigned = false;
    QString m_remoteRefusal;
    std::unique_ptr<XmlDocument> m_local;
    mutable ReleaseElements m_remoteReleases; // until the copy is replaced
    mutable ReleaseElements m_localReleases;  // until the copy is replaced or a release added
    qsizetype m_localElements = -1;           // of the copy in memory; -1 until counted
    qsizetype m_unsavedChanges = 0;
};

} // namespace zrv
