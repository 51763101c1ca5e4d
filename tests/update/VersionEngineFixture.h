#pragma once

// A machine with the product recorded in C:\Program Files\Zorva\, a setup server of
// the test's own, a recording stand-in for regsvr32 and a recording information
// window, for tests of the update engine's own code.

#include "Registry.h"
#include "ReleaseView.h"
#include "VersionEngine.h"
#include "com/QObjectDispatch.h"
#include "machine/Machine.h"
#include "registry/RegistryStore.h"
#include "support/LocalHttpServer.h"
#include "support/TestMachine.h"
#include "support/WaitFor.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace zrv::test {

// The trailing backslash lets callers append a file name directly, as localCopy does with
// "oi_setup.xml".
inline const QString AppFolder = QStringLiteral("C:\\Program Files\\Zorva\\");

class RecordingView final : public ReleaseView
{
public:
    QMap<QString, QString> captions;
    // With these two rows a fresh view reports rowCount 2, and the first row the engine appends
    // lands at index 2.
    QList<QStringList> rows{{}, {}}; // the header row and the empty design row
    bool shown = false;
    int autoSized = 0;

    void appendToCaption(const QString& label, const QString& value) override
    {
        // Repeated values under one label are concatenated: appending "12" and then "13" leaves
        // "1213". A label never appended to reads as empty from the map.
        captions[label] += value;
    }
    void addInfoRow(const QString& a, const QString& b, const QString& c, const QString& d) override
    {
        rows.append({a, b, c, d});
    }
    // Only counts calls, so a test can check how often the engine asked for a resize.
    void autoSizeColumns() override { ++autoSized; }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    void removeRow(int row) override { rows.removeAt(row); }
    void showModeless() override { shown = true; }

    // Returns the first cell of every row after the two initial ones. value(0) yields an empty
    // string for a row that has no cells.
    QStringList names() const
    {
        QStringList result;
        for (qsizetype i = 2; i < rows.size(); ++i)
            result.append(rows[i].value(0));
        return result;
    }
};

// One file entry of a descriptor.
struct Entry
{
    Entry(QString entryName, QString entryVersion, QString more = {})
        : name(std::move(entryName)), version(std::move(entryVersion)), extra(std::move(more))
    {
    }

    QString name;
    QString version;
    QString extra; // further attributes, as markup
};

// Builds descriptors of one language and release type.
inline QString releaseXml(const QString& type, const QString& number,
                          const QString& releaseAttributes,
                          const QList<std::pair<QString, QList<Entry>>>& sections)
{
    // releaseAttributes is pasted verbatim after number, so it must already be attribute markup
    // such as description="d". An empty value only leaves a space inside the tag.
    QString xml = QStringLiteral("<%1 number=\"%2\" %3>").arg(type, number, releaseAttributes);
    for (const auto& [section, entries] : sections) {
        xml += u'<' + section + u'>';
        // Each entry becomes an element named after its file, with the description set to the name
        // plus " text". For example, Entry{"a.dll", "1"} gives <a.dll version="1"
        // description="a.dll text" />.
        for (const Entry& entry : entries)
            xml += QStringLiteral("<%1 version=\"%2\" description=\"%1 text\" %3/>")
                       .arg(entry.name, entry.version, entry.extra);
        xml += QStringLiteral("</") + section + u'>';
    }
    return xml + QStringLiteral("</") + type + u'>';
}

// Wraps the release markup as <setup><english>...</english></setup> for language "english", after
// an XML declaration.
inline QString descriptorXml(const QString& language, const QString& releases)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<setup><%1>%2</%1></setup>")
        .arg(language, releases);
}

class VersionEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Machine& machine = m_machine.machine();
        setKeyValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Zorva"), QStringLiteral("Path"),
                    AppFolder);
        // mapPath turns the Windows path into the test machine's host directory, so the folder
        // exists before any engine writes the local copy there.
        std::filesystem::create_directories(machine.mapPath(AppFolder));
        m_server.route(QStringLiteral("/app/oi_setup.xml"), [this](const HttpExchange&) {
            QMutexLocker lock(&m_mutex);
            // Replies with the descriptor and status last given to publish. A status other than
            // 200 lets a test serve the descriptor as a failed response.
            return HttpReply::text(m_remote.toUtf8(), "text/xml", m_remoteStatus);
        });
        m_server.route(QStringLiteral("/files/*"), [this](const HttpExchange& request) {
            QMutexLocker lock(&m_mutex);
            // mid(7) drops the leading "/files/", which is seven characters, so a request for
            // /files/a.dll looks up "a.dll".
            const QString name = request.path.mid(7);
            if (!m_files.contains(name))
                return HttpReply::text("missing", "text/plain", 404);
            // Files the test never served get a 404 with a text body, not an empty success.
            return HttpReply::text(m_files.value(name), "application/octet-stream");
        });
        installRegsvr32StandIn();
    }
    void TearDown() override
    {
        releaseRegistrations();
        qunsetenv("ZRV_TOOLS_DIR");
        qunsetenv("ZRV_PROFILE");
    }

    QString location() const { return m_server.url(QStringLiteral("/app/")); }
    QString filesUrl() const { return m_server.url(QStringLiteral("/files/")); }

    // Later requests see the new descriptor and status. The status defaults to 200, the only one
    // the engine is expected to accept.
    void publish(const QString& xml, int status = 200)
    {
        QMutexLocker lock(&m_mutex);
        m_remote = xml;
        m_remoteStatus = status;
    }
    void serveFile(const QString& name, const QByteArray& content)
    {
        QMutexLocker lock(&m_mutex);
        m_files[name] = content;
    }
    std::filesystem::path hostPath(const QString& windowsPath)
    {
        return m_machine.machine().mapPath(windowsPath);
    }
    std::filesystem::path localCopy()
    {
        return hostPath(AppFolder + QStringLiteral("oi_setup.xml"));
    }
    void writeLocal(const QString& xml) { writeFile(localCopy(), xml.toUtf8()); }
    QString readLocal() { return QString::fromUtf8(readFile(localCopy())); }

    static void writeFile(const std::filesystem::path& file, const QByteArray& content)
    {
        // Parent directories are created first, so writing into a folder that does not exist yet
        // still works.
        std::filesystem::create_directories(file.parent_path());
        QFile out(QString::fromStdString(file.string()));
        // On failure ASSERT_TRUE returns from this void helper; callers need
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    }
    static QByteArray readFile(const std::filesystem::path& file)
    {
        QFile in(QString::fromStdString(file.string()));
        // A missing or unreadable file reads as an empty array, so comparisons fail instead of
        // throwing.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The stand-in logs "begin ARGS" at once and "end ARGS" when it is done: an
    // unregistration (/s /u) takes m_unregisterSeconds, a registration ends at once, or
    // once the test releases it while registrations are held (at most after a minute).
    void installRegsvr32StandIn()
    {
        ASSERT_TRUE(m_tools.isValid());
        m_log = m_tools.filePath(QStringLiteral("regsvr32.log"));
        m_hold = m_tools.filePath(QStringLiteral("hold"));
        const QString script = m_tools.filePath(QStringLiteral("regsvr32"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // printf's %s is not a %N marker, so arg leaves it alone and fills only %1 with the log
        // path, %2 with the hold file and %3 with the unregistration delay.
        file.write(
            QStringLiteral(
                "#!/bin/sh\n"
                "printf '%s\\n' \"begin $*\" >> '%1'\n"
                "if [ \"$2\" = /u ]; then sleep %3; else\n"
                "  n=0; while [ -e '%2' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n + 1)); done\n"
                "fi\n"
                "printf '%s\\n' \"end $*\" >> '%1'\n")
                .arg(m_log, m_hold, QString::number(m_unregisterSeconds))
                .toUtf8());
        file.close();
        // Without the owner execute bit the script could not be started as a program.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // TearDown unsets this variable again.
        qputenv("ZRV_TOOLS_DIR", m_tools.path().toUtf8());
    }
    // An empty file is enough, because the script only tests whether the hold file exists.
    void holdRegistrations() { writeFile(m_hold.toStdString(), {}); }
    void releaseRegistrations() { QFile::remove(m_hold); }
    QStringList regsvr32Log() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits (bounded) until the log holds a line.
    bool waitForLog(const QString& line,
                    std::chrono::seconds limit = std::chrono::seconds(60)) const
    {
        // waitFor takes milliseconds, so the default limit of 60 seconds becomes 60000.
        return waitFor([&] { return regsvr32Log().contains(line); },
                       int(std::chrono::milliseconds(limit).count()));
    }

    VersionEngine::ViewProvider viewProvider()
    {
        // Every request gets a reference to the same m_view, so its contents persist across calls.
        // The fixture must outlive any engine that uses this provider.
        return [this]() -> ReleaseView& { return m_view; };
    }

    int m_unregisterSeconds = 0;
    TestMachine m_machine;
    LocalHttpServer m_server;
    QTemporaryDir m_tools;
    QString m_log;
    QString m_hold;
    RecordingView m_view;
    // Tests read messages() from here to see which message boxes the engine showed, with their
    // titles and styles.
    MessageBoxRecorder m_messages;
    // Locked by publish, serveFile and both route handlers around every access to m_remote,
    // m_remoteStatus and m_files.
    QMutex m_mutex;
    QString m_remote;
    int m_remoteStatus = 200;
    QMap<QString, QByteArray> m_files;
};

} // namespace zrv::test
