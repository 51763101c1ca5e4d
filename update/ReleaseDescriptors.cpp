/*
 * Holds the remote and local release descriptors as XML documents and answers lookups on them. The
 * remote copy is fetched over HTTP with caching disabled. It is kept only when the service profile
 * names no release key or the key proves it. The local copy is loaded from and saved to the file
 * in the installation folder. Release elements found for a path are cached per document and
 * emptied on every reload. Changes to the local copy go through localChanged, which saves the file
 * once unsaved changes reach a sixteenth of its elements; saveLocalChanges writes whatever
 * remains.
 */
#include "ReleaseDescriptors.h"

#include "AppPath.h"
#include "DescriptorPaths.h"
#include "ServiceProfile.h"
#include "UpdateErrors.h"
#include "crypto/ReleaseSignature.h"
#include "machine/Debug.h"
#include "machine/Machine.h"
#include "net/HttpRequest.h"
#include "xml/XmlDocument.h"

#include <QRegularExpression>

namespace zrv {
namespace {

const QString DescriptorName = QStringLiteral("oi_setup.xml");
// A large local copy is saved once its unsaved changes reach this share of its elements.
constexpr qsizetype ElementsPerUnsavedChange = 16;

std::unique_ptr<XmlDocument> newDocument()
{
    auto document = std::make_unique<XmlDocument>();
    // Whitespace text between elements is kept as loaded, for both copies.
    document->setPreserveWhiteSpace(true);
    return document;
}

// Below a single release element, its sections and their children are what the
// descriptor's paths select, in document order. Release elements nested in one another,
// and section names a path reads as more than a name, need the paths themselves.
bool readsDirectly(const XmlNodeList& releases, const QString& section)
{
    // A name starts with a letter or underscore and then holds only letters, digits, '_', '.' and
    // '-'. "files" reads directly; "files[1]" or "a/b" go through the path.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    return releases.size() == 1 && plainName.match(section).hasMatch();
}

// The release's children of that name, as a path step names elements: by their own
// name, without a namespace.
XmlNodeList sectionsOf(const XmlNode& release, const QString& section)
{
    XmlNodeList sections;
    for (const XmlNode& child : release.childElements()) {
        // Matches the local name and requires no namespace, as a bare path step does.
        if (child.localName() == section && child.namespaceURI().isEmpty())
            sections.append(child);
    }
    return sections;
}

const XmlDocument& loaded(const std::unique_ptr<XmlDocument>& document)
{
    if (!document)
        throw UpdateError::objectNotSet();
    return *document;
}

QString attributeOf(const std::unique_ptr<XmlDocument>& document, const QString& path,
                    const QString& name)
{
    // Unlike loaded(), a missing document answers empty text instead of throwing.
    if (!document)
        return {};
    return document->selectSingleNode(path).attribute(name);
}

// The descriptor's text when the service profile names no release key, or when the key
// proves the bytes served; else nothing, and why.
ReleaseDescriptors::RemoteText proven(const QString& url, const HttpRequest& request)
{
    QString error;
    // A profile that cannot be read refuses the descriptor with the profile's own error.
    const std::optional<ServiceProfile> profile = ServiceProfile::fromEnvironment(&error);
    if (!profile) {
        trace(QStringLiteral("release descriptor refused: %1").arg(error));
        return {{}, false, error};
    }
    // With no key, the text is accepted but not marked signed.
    if (profile->releaseKey().isEmpty())
        return {request.responseText(), false, {}};
    // The check covers the full URL and the raw response bytes; any non-empty refusal text rejects
    // the descriptor.
    const QString refusal =
        ReleaseSignature::refusal(url, request.responseBody(), profile->releaseKey());
    if (!refusal.isEmpty()) {
        trace(QStringLiteral("release descriptor refused: %1").arg(refusal));
        return {{}, false, refusal};
    }
    return {request.responseText(), true, {}};
}

} // namespace

ReleaseDescriptors::ReleaseDescriptors() = default;
ReleaseDescriptors::~ReleaseDescriptors() = default;

ReleaseDescriptors::RemoteText ReleaseDescriptors::getDescriptorText(const QString& location)
{
    try {
        HttpRequest request;
        request.open(QStringLiteral("GET"), location + DescriptorName, false);
        // These three headers ask intermediaries not to serve a cached copy.
        request.setRequestHeader(QStringLiteral("Cache-control"), QStringLiteral("no-cache"));
        request.setRequestHeader(QStringLiteral("Pragma"), QStringLiteral("no-cache"));
        request.setRequestHeader(QStringLiteral("Expires"), QStringLiteral("-1"));
        request.send();
        if (request.status() == 200)
            return proven(location + DescriptorName, request);
        trace(QStringLiteral("no release descriptor: status %1").arg(request.status()));
    } catch (const std::exception& error) {
        trace(QStringLiteral("no release descriptor: %1").arg(QString::fromUtf8(error.what())));
    }
    return {};
}

std::filesystem::path ReleaseDescriptors::localFile()
{
    try {
        // A mapping failure becomes error 76, "Path not found", carrying the underlying message.
        return Machine::current().mapPath(appPath() + DescriptorName);
    } catch (const std::exception& error) {
        throw ComError(76, UpdateError::source(),
                       QStringLiteral("Path not found: %1").arg(QString::fromUtf8(error.what())));
    }
}

void ReleaseDescriptors::loadDescriptor(const QString& source, const QString& location)
{
    // Only the exact upper-case words are recognised.
    if (source == QLatin1String("HTTP")) {
        const RemoteText remote = getDescriptorText(location);
        // loadRemoteText clears the signed flag and the refusal, so both are set only after it
        // returns.
        loadRemoteText(remote.text);
        m_remoteSigned = remote.signedByKey;
        m_remoteRefusal = remote.refusal;
    } else if (source == QLatin1String("LOCAL"))
        reloadLocal();
}

void ReleaseDescriptors::loadRemoteText(const QString& text)
{
    m_remoteSigned = false;
    m_remoteRefusal.clear();
    m_remote = newDocument();
    // Cached release elements point into the replaced document and must go.
    m_remoteReleases.clear();
    // Empty text still leaves an empty, non-null document, so lookups answer empty instead of
    // throwing.
    if (!text.isEmpty())
        m_remote->loadXML(text);
}

bool ReleaseDescriptors::reloadLocal()
{
    // A pass saves its changes before it reloads; what a failed save left is dropped.
    m_local = newDocument();
    m_localReleases.clear();
    // -1 makes the next change recount the elements of the fresh copy.
    m_localElements = -1;
    m_unsavedChanges = 0;
    try {
        // An unreadable file and a thrown error both return false and leave the new, empty
        // document in place.
        if (!m_local->load(localFile()))
            return false;
    } catch (const std::exception& error) {
        trace(
            QStringLiteral("no local release descriptor: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    return true;
}

QString ReleaseDescriptors::getRemoteReleaseNumber(const QString& type,
                                                   const QString& language) const
{
    return attributeOf(m_remote, DescriptorPaths::releasePath(language, type),
                       QStringLiteral("number"));
}

QString ReleaseDescriptors::getReleaseAttribute(const QString& type, const QString& name,
                                                const QString& language) const
{
    return attributeOf(m_remote, DescriptorPaths::releasePath(language, type), name);
}

QString ReleaseDescriptors::getLocalReleaseNumber(const QString& type,
                                                  const QString& language) const
{
    const XmlNode release =
        loaded(m_local).selectSingleNode(DescriptorPaths::releasePath(language, type));
    // A release without a number attribute is an object error, not an empty number.
    if (!release.hasAttribute(QStringLiteral("number")))
        throw UpdateError::objectNotSet();
    return release.attribute(QStringLiteral("number"));
}

void ReleaseDescriptors::setLocalReleaseNumber(const QString& type, const QString& number,
                                               const QString& language)
{
    XmlNode release =
        loaded(m_local).selectSingleNode(DescriptorPaths::releasePath(language, type));
    if (!release.hasAttribute(QStringLiteral("number")))
        throw UpdateError::objectNotSet();
    release.setAttribute(QStringLiteral("number"), number);
    // Saved at once, outside the change counting of localChanged.
    saveLocal();
}

XmlNodeList ReleaseDescriptors::remoteEntries(const QString& type, const QString& section,
                                              const QString& language) const
{
    return sectionEntries(loaded(m_remote), m_remoteReleases, type, section, language);
}

const XmlNodeList& ReleaseDescriptors::releases(const XmlDocument& document, ReleaseElements& found,
                                                const QString& type, const QString& language)
{
    const QString path = DescriptorPaths::releasePath(language, type);
    auto known = found.constFind(path);
    if (known == found.constEnd())
        known = found.insert(path, document.selectNodes(path));
    return *known;
}

XmlNodeList ReleaseDescriptors::sectionEntries(const XmlDocument& document, ReleaseElements& found,
                                               const QString& type, const QString& section,
                                               const QString& language)
{
    const XmlNodeList& release = releases(document, found, type, language);
    if (release.isEmpty())
        return {};
    if (!readsDirectly(release, section))
        return document.selectNodes(DescriptorPaths::sectionPattern(language, type, section));
    XmlNodeList entries;
    // Direct reading concatenates the children of each matching section of the one release, in
    // document order.
    for (const XmlNode& sectionElement : sectionsOf(release.front(), section))
        entries += sectionElement.childElements();
    return entries;
}

FileInfoList ReleaseDescriptors::getSectionEntries(const QString& type, const QString& section,
                                                   const QString& language) const
{
    FileInfoList entries;
    // Each node is converted independently by FileInfo::readEntry.
    for (const XmlNode& element : remoteEntries(type, section, language))
        entries.append(FileInfo::readEntry(element));
    return entries;
}

QHash<QString, XmlNode> ReleaseDescriptors::localEntries(const QString& type,
                                                         const QString& section,
                                                         const QString& language) const
{
    const XmlNodeList nodes =
        sectionEntries(loaded(m_local), m_localReleases, type, section, language);
    QHash<QString, XmlNode> byName;
    byName.reserve(nodes.size());
    // Later nodes with a name already taken are skipped.
    for (const XmlNode& node : nodes) {
        // A path step names an element without a namespace.
        if (node.namespaceURI().isEmpty() && !byName.contains(node.nodeName()))
            byName.insert(node.nodeName(), node);
    }
    return byName;
}

XmlNode ReleaseDescriptors::childElement(XmlNode parent, const QString& name)
{
    // name is used as a path relative to parent, so the first matching child is reused.
    const XmlNode existing = parent.selectSingleNode(name);
    if (existing)
        return existing;
    return parent.appendChild(m_local->createElement(name));
}

XmlNode ReleaseDescriptors::recordLocalEntry(const XmlNode& remoteEntry, const QString& type,
                                             const QString& section, const QString& language)
{
    const XmlNodeList& release = releases(loaded(m_local), m_localReleases, type, language);
    // Finds the section the same way sectionEntries reads it, so a recorded entry is found again
    // by the same lookup.
    XmlNode sectionElement =
        readsDirectly(release, section)
            ? sectionsOf(release.front(), section).value(0)
            : m_local->selectSingleNode(DescriptorPaths::releasePath(language, type) + u'/' +
                                        section);
    if (!sectionElement) {
        // The setup program leaves no element where the server's copy had none.
        XmlNode releaseElement = release.value(0);
        // With no release element, setup/language/type is built below the first setup element,
        // reusing any part that already exists.
        if (!releaseElement) {
            const XmlNode setupElement = m_local->selectSingleNode(QStringLiteral("//setup"));
            if (!setupElement)
                throw UpdateError::objectNotSet();
            releaseElement = childElement(childElement(setupElement, language), type);
            // A release element may now exist for a path cached as empty, so the whole cache is
            // dropped.
            m_localReleases.clear();
        }
        sectionElement = childElement(releaseElement, section);
    }
    const XmlNode recorded = sectionElement.appendChild(remoteEntry);
    // Counts one element added, for the single entry appended.
    localChanged(1);
    return recorded;
}

void ReleaseDescriptors::setLocalVersion(XmlNode localEntry, const QString& version)
{
    localEntry.setAttribute(QStringLiteral("version"), version);
    // A change that adds no element but still counts toward the next save.
    localChanged(0);
}

void ReleaseDescriptors::forgetLocalEntry(const QString& type, const QString& section,
                                          const QString& language, const QString& name)
{
    const XmlNodeList entries =
        loaded(m_local).selectNodes(DescriptorPaths::localEntryPath(language, type, section, name));
    // Removes every match, not only the first, and lowers the count by the number removed.
    for (const XmlNode& entry : entries)
        entry.parentNode().removeChild(entry);
    if (!entries.isEmpty())
        localChanged(-entries.size());
}

void ReleaseDescriptors::localChanged(qsizetype addedElements)
{
    // Counted at the first change after a load (a pass that changes nothing never
    // counts), then kept up to date.
    m_localElements = m_localElements < 0 ? m_local->selectNodes(QStringLiteral("//*")).size()
                                          : m_localElements + addedElements;
    ++m_unsavedChanges;
    // With 160 elements, the tenth unsaved change saves (10 × 16 = 160); with 8 elements or fewer,
    // every change saves.
    if (m_unsavedChanges * ElementsPerUnsavedChange >= m_localElements)
        saveLocal();
}

void ReleaseDescriptors::saveLocalChanges()
{
    // Skips writing when nothing changed since the last save.
    if (m_unsavedChanges > 0)
        saveLocal();
}

void ReleaseDescriptors::saveLocal()
{
    loaded(m_local).save(localFile());
    // Reset only after save returns, so a save that throws leaves the changes counted.
    m_unsavedChanges = 0;
}

const XmlDocument& ReleaseDescriptors::remote() const
{
    return loaded(m_remote);
}

const XmlDocument& ReleaseDescriptors::local() const
{
    return loaded(m_local);
}

} // namespace zrv
