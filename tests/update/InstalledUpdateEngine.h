#pragma once

// The update engine installed on a test machine as the setup program installs it: the
// library dropped into the installation folder as zrv_update.dll, registered by the
// registration tool, the folder recorded under the product's key; and a setup server
// of the test's own that publishes a descriptor and the files it lists. Clients here
// never link the library.

#include "machine/Machine.h"
#include "registry/RegistryStore.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>

namespace zrv::test {

inline const QString AppPath = QStringLiteral("C:\\Program Files\\Zorva\\");

inline void installUpdateEngine(Machine& machine)
{
    const QString library = AppPath + QStringLiteral("zrv_update.dll");
    std::filesystem::create_directories(machine.mapPath(AppPath));
    std::filesystem::copy_file(TestMachine::binaryDir() / "libzrv_update.so",
                               machine.mapPath(library),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(runBuilt("regsvr32", {QStringLiteral("/s"), library}).exitCode, 0);
    ASSERT_EQ(machine.registry().createKeyAndSetValue(
                  HKEY_CURRENT_USER, QStringLiteral("Software\\Zorva"),
                  RegValue::string(QStringLiteral("Path"), AppPath)),
              0);
}

inline QByteArray readFile(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const std::filesystem::path& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One file entry of a release.
struct ReleaseFile
{
    QString section;
    QString name;
    QString version;
    QString description;
};

// A descriptor "setup/english/FREE" with every section, the files in their sections,
// downloaded from filesUrl into the installation folder.
inline QByteArray releaseDescriptor(const QString& number, const QList<ReleaseFile>& files,
                                    const QString& filesUrl)
{
    QString text =
        QStringLiteral("<?xml version=\"1.0\"?>\n<setup><english>"
                       "<FREE number=\"%1\" description=\"New address book\" major=\"1\" "
                       "date=\"03/09/2004\" time=\"10:00\" emailAuthor=\"author@zorva.test\" "
                       "language=\"english\" type=\"update\">")
            .arg(number);
    for (const char* section : {"zorvaDlls", "winDlls", "languageFile", "othersFiles", "scripts"}) {
        text += QStringLiteral("<%1>").arg(QLatin1String(section));
        for (const ReleaseFile& file : files) {
            if (file.section == QLatin1String(section))
                text +=
                    QStringLiteral("<%1 version=\"%2\" location=\"%3\" destination=\"[APP_PATH]\" "
                                   "description=\"%4\"/>")
                        .arg(file.name, file.version, filesUrl, file.description);
        }
        text += QStringLiteral("</%1>").arg(QLatin1String(section));
    }
    return (text + QStringLiteral("</FREE></english></setup>\n")).toUtf8();
}

// The setup server: "/oi_setup.xml" and "/files/NAME", changed by publish and putFile.
class ReleaseServer
{
public:
    ReleaseServer()
    {
        m_http.route(QStringLiteral("/oi_setup.xml"), [this](const HttpExchange&) {
            std::lock_guard lock(m_mutex);
            return HttpReply::text(m_descriptor, "text/xml");
        });
        m_http.route(QStringLiteral("/files/*"), [this](const HttpExchange& request) {
            std::lock_guard lock(m_mutex);
            const QString name = request.path.mid(int(std::strlen("/files/")));
            if (const auto failing = m_failing.constFind(name); failing != m_failing.constEnd())
                return *failing;
            const auto found = m_files.constFind(name);
            return found == m_files.constEnd()
                       ? HttpReply::text("not here", "text/plain", 404)
                       : HttpReply::text(*found, "application/octet-stream");
        });
    }

    void publish(const QByteArray& descriptor)
    {
        std::lock_guard lock(m_mutex);
        m_descriptor = descriptor;
    }
    void putFile(const QString& name, const QByteArray& body)
    {
        std::lock_guard lock(m_mutex);
        m_files[name] = body;
    }
    // The file is answered with this reply until healed.
    void breakFile(const QString& name, const HttpReply& reply)
    {
        std::lock_guard lock(m_mutex);
        m_failing[name] = reply;
    }
    void healFiles()
    {
        std::lock_guard lock(m_mutex);
        m_failing.clear();
    }
    QString location() const { return m_http.baseUrl(); }
    QString filesUrl() const { return m_http.url(QStringLiteral("files/")); }
    int fileRequests(const QString& name) const
    {
        int count = 0;
        for (const HttpExchange& request : m_http.requests())
            count += request.path == QStringLiteral("/files/") + name ? 1 : 0;
        return count;
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_descriptor;
    QMap<QString, QByteArray> m_files;
    QMap<QString, HttpReply> m_failing;
    LocalHttpServer m_http;
};

} // namespace zrv::test
