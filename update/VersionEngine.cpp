#include "VersionEngine.h"

#include "AppPath.h"
#include "FileInstaller.h"
#include "ProgressCalls.h"
#include "ReleaseDescriptors.h"
#include "ReleaseView.h"
#include "UpdateErrors.h"
#include "UrlCacheClearing.h"
#include "com/Variant.h"
#include "machine/Debug.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <array>
#include <functional>
#include <utility>

namespace zrv {
namespace {

const QString DescriptorName = QStringLiteral("oi_setup.xml");
const QString Http = QStringLiteral("HTTP");
const QString Local = QStringLiteral("LOCAL");

// The order in which the installing and viewing passes take the sections.
const std::array<QString, 5> InstallOrder = {
    QStringLiteral("zorvaDlls"), QStringLiteral("winDlls"), QStringLiteral("languageFile"),
    QStringLiteral("othersFiles"), QStringLiteral("scripts")};
// The order of checkUpdate's listing.
const std::array<QString, 5> CheckOrder = {
    QStringLiteral("zorvaDlls"), QStringLiteral("languageFile"), QStringLiteral("winDlls"),
    QStringLiteral("othersFiles"), QStringLiteral("scripts")};

const QString CrLf = QStringLiteral("\r\n");
const QString VersionAttribute = QStringLiteral("version");

// How often at most a pass lets the message loop run.
constexpr qint64 MessageLoopIntervalMs = 10;

// Lets the caller's windows stay responsive during long passes. Called after every
// entry, it runs the loop when the last run is a moment ago: windows stay as lively,
// and a release of thousands of entries does not pay for thousands of runs. It runs the
// calling thread's loop: a caller on a thread of its own pumps its own events, never
// the windows' input on the application's thread.
void runMessageLoopOnce()
{
    thread_local QElapsedTimer sinceLastRun;
    if (!QCoreApplication::instance() ||
        (sinceLastRun.isValid() && sinceLastRun.elapsed() < MessageLoopIntervalMs))
        return;
    QCoreApplication::processEvents();
    sinceLastRun.start();
}

// How a remote entry stands against the local copy's entries of its section: new when
// none has its name, changed when the versions differ in any way. Only the name and the
// two versions are read, so that a long release of unchanged files costs little.
enum class Change { None, New, Changed };
Change changeOf(const XmlNode& remote, const QHash<QString, XmlNode>& local)
{
    const auto found = local.constFind(remote.localName());
    if (found == local.constEnd())
        return Change::New;
    return found->attribute(VersionAttribute) == remote.attribute(VersionAttribute)
               ? Change::None
               : Change::Changed;
}

QString trimmedOfSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

void showFailure(const QString& description, const QString& title)
{
    msgBox(description, MsgBox::OkOnly, title, QStringLiteral("VersionEngine.failure"));
}

// Runs a check; what it throws is told in the failure box of that title.
void tellingFailure(const QString& title, const std::function<void()>& check)
{
    try {
        check();
    } catch (const ComError& error) {
        showFailure(error.description(), title);
    } catch (const std::exception& error) {
        showFailure(QString::fromUtf8(error.what()), title);
    }
}

} // namespace

// A file of the current call that is not in place, and why.
struct FailedFile
{
    QString section;
    QString name;
    QString reason;
};

struct VersionEngine::Impl
{
    ViewProvider view;
    ReleaseDescriptors descriptors;
    QString location;
    ComPtr<IDispatch> pgrbar;
    QList<FailedFile> failedFiles;

    ReleaseView& window() const { return view ? view() : releaseView(); }
    ProgressCalls progress() const { return ProgressCalls(pgrbar); }
    FileInstaller installer() const { return FileInstaller(appPath(), descriptors.remoteSigned()); }
    // The setup server's copy, for a pass that installs from it: a copy that the release
    // key does not prove ends the pass before a file is touched.
    void loadRemoteForPass()
    {
        descriptors.loadDescriptor(Http, location);
        if (!descriptors.remoteRefusal().isEmpty())
            throw UpdateError::descriptorRefused(descriptors.remoteRefusal());
    }

    // The common preamble of the check methods, after the cache was cleared.
    void prepareChecks(const QString& newLocation)
    {
        readAppPath();
        location = newLocation;
        descriptors.loadDescriptor(Http, location);
        descriptors.loadDescriptor(Local, location);
    }
    void store(const ComPtr<IDispatch>& bar, const QString& newLocation)
    {
        readAppPath();
        pgrbar = bar;
        location = newLocation;
    }
    void startSection(qsizetype count, bool resetWhenEmpty) const
    {
        if (count > 0)
            progress().init(static_cast<int>(count));
        else if (resetWhenEmpty)
            progress().Reset();
    }
    void fillLabels(const QString& version, const QString& language) const
    {
        const auto attribute = [&](const char* name) {
            return descriptors.getReleaseAttribute(version, QString::fromLatin1(name), language);
        };
        window().appendToCaption(QStringLiteral("lbl_version"),
                                 descriptors.getRemoteReleaseNumber(version, language));
        window().appendToCaption(QStringLiteral("lbl_date"), attribute("date"));
        window().appendToCaption(QStringLiteral("lbm_author"), attribute("emailAuthor"));
        window().appendToCaption(QStringLiteral("lbl_language"), attribute("language"));
        window().appendToCaption(QStringLiteral("lbm_time"), attribute("time"));
        window().appendToCaption(QStringLiteral("lbl_type"), attribute("type"));
        window().appendToCaption(QStringLiteral("lbl_description"), attribute("description"));
        window().showModeless();
    }
    void finishGrid() const
    {
        window().autoSizeColumns();
        if (window().rowCount() > 2)
            window().removeRow(1);
    }
    void addRow(const FileInfo& entry, const QString& location = {}) const
    {
        window().addInfoRow(entry.Name, entry.version, entry.description, location);
    }
    void recordRelease(const QString& version, const QString& language)
    {
        descriptors.setLocalReleaseNumber(
            version, descriptors.getRemoteReleaseNumber(version, language), language);
    }

    // Installs the entry's file; one that is not in place is kept for the call's report.
    bool install(FileInstaller& files, const FileInfo& entry, const QString& section)
    {
        const QString reason = files.installFile(entry);
        if (!reason.isEmpty())
            failedFiles.append({section, entry.Name, reason});
        return reason.isEmpty();
    }
    // Ends a call that installs files: it fails, naming each file that is not in place,
    // after all its other work was done.
    void reportFailedFiles()
    {
        if (failedFiles.isEmpty())
            return;
        QStringList failures;
        for (const FailedFile& file : std::exchange(failedFiles, {}))
            failures.append(file.name + QStringLiteral(": ") + file.reason);
        throw UpdateError::filesNotInstalled(failures);
    }
    // The setup program's local copy lists every file of the release before setup
    // runs; a file that did not arrive must not stay there, so that the next check
    // offers it again and the next update installs it.
    void forgetFailedFiles(const QString& type, const QString& language)
    {
        if (failedFiles.isEmpty() || !descriptors.reloadLocal())
            return;
        try {
            for (const FailedFile& file : failedFiles)
                descriptors.forgetLocalEntry(type, file.section, language, file.name);
            descriptors.saveLocalChanges();
        } catch (const ComError& error) {
            failedFiles.append({{}, QStringLiteral("oi_setup.xml"), error.description()});
        }
    }
    // A pass that fails keeps the changes of the local copy made so far.
    void saveLocalChangesAfterFailure()
    {
        try {
            descriptors.saveLocalChanges();
        } catch (const std::exception& error) {
            trace(QStringLiteral("local release descriptor not saved: %1")
                      .arg(QString::fromUtf8(error.what())));
        }
    }

    void installSection(const QString& type, const QString& section, const QString& language);
    void updateSection(const QString& type, const QString& section, const QString& language);
    void fillGrid(const QString& type, const QString& section, const QString& language);
};

VersionEngine::VersionEngine(ViewProvider view) : d(std::make_unique<Impl>())
{
    d->view = std::move(view);
}

VersionEngine::~VersionEngine() = default;

QString VersionEngine::location() const
{
    return d->location;
}

void VersionEngine::Impl::installSection(const QString& type, const QString& section,
                                         const QString& language)
{
    const XmlNodeList entries = descriptors.remoteEntries(type, section, language);
    startSection(entries.size(), false);
    FileInstaller files = installer();
    for (const XmlNode& element : entries) {
        const FileInfo entry = FileInfo::readEntry(element);
        clearUrlCache(entry.Name);
        addRow(entry);
        install(files, entry, section);
        progress().NextStep();
        runMessageLoopOnce();
    }
}

void VersionEngine::Impl::updateSection(const QString& type, const QString& section,
                                        const QString& language)
{
    if (!descriptors.reloadLocal())
        return;
    const XmlNodeList entries = descriptors.remoteEntries(type, section, language);
    startSection(entries.size(), true);
    QHash<QString, XmlNode> local = descriptors.localEntries(type, section, language);
    FileInstaller files = installer();
    try {
        for (const XmlNode& element : entries) {
            const Change change = changeOf(element, local);
            if (change != Change::None) {
                const FileInfo entry = FileInfo::readEntry(element);
                addRow(entry);
                clearUrlCache(entry.Name);
                // A file that did not arrive keeps counting as new or changed, so that the
                // next pass tries it again.
                if (install(files, entry, section)) {
                    if (change == Change::New)
                        local.insert(entry.Name, descriptors.recordLocalEntry(element, type,
                                                                              section, language));
                    else
                        descriptors.setLocalVersion(local.value(entry.Name), entry.version);
                }
            }
            runMessageLoopOnce();
            progress().NextStep();
        }
    } catch (...) {
        saveLocalChangesAfterFailure();
        throw;
    }
    descriptors.saveLocalChanges();
}

void VersionEngine::Impl::fillGrid(const QString& type, const QString& section,
                                   const QString& language)
{
    if (!descriptors.reloadLocal())
        return;
    const XmlNodeList entries = descriptors.remoteEntries(type, section, language);
    startSection(entries.size(), true);
    const QHash<QString, XmlNode> local = descriptors.localEntries(type, section, language);
    FileInstaller files = installer();
    for (const XmlNode& element : entries) {
        const Change change = changeOf(element, local);
        if (change == Change::New) {
            const FileInfo entry = FileInfo::readEntry(element);
            clearUrlCache(entry.Name);
            install(files, entry, section);
        } else if (change == Change::Changed) {
            addRow(FileInfo::readEntry(element));
        }
        runMessageLoopOnce();
        progress().NextStep();
    }
}

void VersionEngine::FillGridNewRelease(const QString& aType, const QString& atype2,
                                       const QString& language)
{
    d->failedFiles.clear();
    d->fillGrid(aType, atype2, language);
    d->reportFailedFiles();
}

XmlNodeList VersionEngine::getListNodebyPath(const QString& path) const
{
    return d->descriptors.local().selectNodes(path);
}

XmlNode VersionEngine::getNodebyPath(const QString& path) const
{
    return d->descriptors.local().selectSingleNode(path);
}

QString VersionEngine::msgCheckVersion(const QString& location, const QString& version,
                                       const QString& language)
{
    clearUrlCache(DescriptorName);
    QString result;
    tellingFailure(QStringLiteral("Zorva Update"), [&] {
        d->prepareChecks(location);
        const QString remote = d->descriptors.getRemoteReleaseNumber(version, language);
        const QString local = d->descriptors.getLocalReleaseNumber(version, language);
        if (remote != local)
            return;
        result =
            d->descriptors.getReleaseAttribute(version, QStringLiteral("description"), language);
        QVariant major;
        if (FAILED(coerceVariant(
                d->descriptors.getReleaseAttribute(version, QStringLiteral("major"), language),
                QMetaType::fromType<int>(), major)))
            throw UpdateError::typeMismatch();
        if (major.toInt() == 1)
            result += QStringLiteral("[Release Major]");
    });
    return result;
}

QString VersionEngine::checkVersion(const QString& location, const QString& version,
                                    const QString& language)
{
    clearUrlCache(DescriptorName);
    QString result;
    tellingFailure(QStringLiteral("Zorva Inside"), [&] {
        d->prepareChecks(location);
        const QString remote = d->descriptors.getRemoteReleaseNumber(version, language);
        const QString local = d->descriptors.getLocalReleaseNumber(version, language);
        if (remote.isEmpty() || local.isEmpty() || remote == local)
            return;
        result =
            d->descriptors.getReleaseAttribute(version, QStringLiteral("description"), language);
        if (d->descriptors.getReleaseAttribute(version, QStringLiteral("major"), language) == u"1")
            result += QStringLiteral(" [Major Release]");
    });
    return result;
}

void VersionEngine::setup(const QString& version, const QString& location,
                          const ComPtr<IDispatch>& pgrbar, const QString& language)
{
    clearUrlCache(DescriptorName);
    d->store(pgrbar, location);
    d->failedFiles.clear();
    d->loadRemoteForPass();
    for (const QString& section : InstallOrder)
        d->installSection(version, section, language);
    d->forgetFailedFiles(version, language);
    d->reportFailedFiles();
}

void VersionEngine::updateMe(const QString& version, const QString& location,
                             const ComPtr<IDispatch>& pgrbar, const QString& language)
{
    d->store(pgrbar, location);
    d->failedFiles.clear();
    d->loadRemoteForPass();
    for (const QString& section : InstallOrder)
        d->updateSection(version, section, language);
    // A release with files missing is not the installed one: checks keep offering it.
    d->reportFailedFiles();
    d->recordRelease(version, language);
}

void VersionEngine::viewUpdate(const QString& version, const QString& location,
                               const ComPtr<IDispatch>& pgrbar, const QString& language)
{
    clearUrlCache(DescriptorName);
    d->store(pgrbar, location);
    d->loadRemoteForPass();
    d->fillLabels(version, language);
    d->failedFiles.clear();
    for (const QString& section : InstallOrder)
        d->fillGrid(version, section, language);
    d->finishGrid();
    d->reportFailedFiles();
    d->recordRelease(version, language);
}

void VersionEngine::viewLastRelease(const QString& aType, const QString& version,
                                    const QString& location, const ComPtr<IDispatch>& pgrbar,
                                    const QString& language)
{
    d->store(pgrbar, location);
    d->descriptors.loadDescriptor(aType, location);
    d->fillLabels(version, language);
    for (const QString& section : InstallOrder) {
        for (const FileInfo& entry : d->descriptors.getSectionEntries(version, section, language))
            d->addRow(entry, entry.location);
    }
    d->finishGrid();
}

QString VersionEngine::checkUpdate(const QString& location, const QString& version,
                                   const QString& language)
{
    clearUrlCache(DescriptorName);
    d->prepareChecks(location);
    QString text;
    for (const QString& section : CheckOrder)
        text += checkUpdatesSection(location, version, language, section);
    if (trimmedOfSpaces(QString(text).remove(CrLf)).isEmpty())
        return {};
    return text;
}

QString VersionEngine::checkUpdatesSection(const QString&, const QString& version,
                                           const QString& language, const QString& section)
{
    const XmlNodeList entries = d->descriptors.remoteEntries(version, section, language);
    const QHash<QString, XmlNode> local = d->descriptors.localEntries(version, section, language);
    QString text;
    for (const XmlNode& element : entries) {
        const Change change = changeOf(element, local);
        if (change != Change::None) {
            const FileInfo entry = FileInfo::readEntry(element);
            text += entry.description;
            if (change == Change::Changed && entry.major == 1)
                text += QStringLiteral(" [Update Major]");
            text += CrLf;
        }
        runMessageLoopOnce();
    }
    return text;
}

void VersionEngine::loadDescriptor(const QString& source)
{
    d->descriptors.loadDescriptor(source, d->location);
}

QString VersionEngine::getRemoteReleaseNumber(const QString& type, const QString& language) const
{
    return d->descriptors.getRemoteReleaseNumber(type, language);
}

QString VersionEngine::getLocalReleaseNumber(const QString& type, const QString& language) const
{
    return d->descriptors.getLocalReleaseNumber(type, language);
}

void VersionEngine::setLocalReleaseNumber(const QString& type, const QString& number,
                                          const QString& language)
{
    d->descriptors.setLocalReleaseNumber(type, number, language);
}

QString VersionEngine::getReleaseAttribute(const QString& type, const QString& name,
                                           const QString& language) const
{
    return d->descriptors.getReleaseAttribute(type, name, language);
}

FileInfoList VersionEngine::getSectionEntries(const QString& type, const QString& section,
                                              const QString& language) const
{
    return d->descriptors.getSectionEntries(type, section, language);
}

} // namespace zrv
