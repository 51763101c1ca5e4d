// zrv-update against the reference service: the first installation of a language and
// release type, then a release with one changed file published in the service's data.

#include "InstalledUpdateEngine.h"
#include "ServiceProfile.h"
#include "net/HttpRequest.h"
#include "service/ServiceProcess.h"
#include "xml/XmlDocument.h"

#include <QSaveFile>

using namespace zrv;

namespace {

// Both writeLocalCopy and releaseFiles select the english FREE release of the service's descriptor
// with this path.
const QString ReleasePath = QStringLiteral("//setup/english/FREE");
const QString TrayApplication = QStringLiteral("Zrv_SysTray.exe");

QByteArray fetch(const QString& url)
{
    HttpRequest request;
    request.open(QStringLiteral("GET"), url);
    request.send();
    // A non-200 status only records a failure; the body is still returned, so the caller goes on
    // with whatever arrived.
    EXPECT_EQ(request.status(), 200) << url.toStdString();
    return request.responseBody();
}

class ReferenceServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.running()) << m_service.errorOutput().constData();
        m_service.trustOn(m_machine.machine());
        // Every command receives this location: the service URL for the profile's setup host plus
        // the application path.
        m_location = m_service.url(ServiceProfile::defaults().setupHost()) +
                     QStringLiteral("/app/zorvainside/");
        ASSERT_NO_FATAL_FAILURE(test::installUpdateEngine(m_machine.machine()));
    }

    QString published() const { return m_service.dataDir() + QStringLiteral("/setup/"); }

    // The local copy as the setup program writes it: the release element copied whole.
    void writeLocalCopy()
    {
        XmlDocument remote;
        ASSERT_TRUE(
            remote.loadXML(QString::fromUtf8(fetch(m_location + QStringLiteral("oi_setup.xml")))));
        const XmlNode release = remote.selectSingleNode(ReleasePath);
        ASSERT_TRUE(release);
        // Wrapping the release in setup and english gives the local copy the same path the release
        // has remotely.
        test::writeFile(installed(QStringLiteral("oi_setup.xml")),
                        (QStringLiteral("<setup><english>") + release.xml() +
                         QStringLiteral("</english></setup>"))
                            .toUtf8());
    }

    // Every file of the release with the bytes the service serves for it.
    QList<std::pair<QString, QByteArray>> releaseFiles()
    {
        XmlDocument remote;
        EXPECT_TRUE(
            remote.loadXML(QString::fromUtf8(fetch(m_location + QStringLiteral("oi_setup.xml")))));
        QList<std::pair<QString, QByteArray>> files;
        for (const XmlNode& entry : remote.selectNodes(ReleasePath + QStringLiteral("/*/*")))
            files.append({entry.localName(),
                          fetch(entry.attribute(QStringLiteral("location")) + entry.localName())});
        return files;
    }

    // Number 44, and a new tray application under a new version, for english FREE only.
    void publishNewRelease()
    {
        QFile current(published() + QStringLiteral("oi_setup.xml"));
        ASSERT_TRUE(current.open(QIODevice::ReadOnly));
        QByteArray text = current.readAll();
        // The search starts at "<english>" so that a FREE release of an earlier language is not
        // matched; the tray search starts at the release found.
        const qsizetype release = text.indexOf("<FREE number=\"43\"", text.indexOf("<english>"));
        const qsizetype tray = text.indexOf("<Zrv_SysTray.exe version=\"1.0.0.43\"", release);
        // indexOf returns -1 when the text is absent, which fails these assertions.
        ASSERT_GT(release, 0);
        ASSERT_GT(tray, release);
        // 35 is the length of the tray text being replaced and 17 that of the release text. Equal
        // lengths keep both offsets valid whichever replacement happens first.
        text.replace(tray, 35, "<Zrv_SysTray.exe version=\"1.0.0.44\"");
        text.replace(release, 17, "<FREE number=\"44\"");
        // The new file is saved before the descriptor, so when release 44 becomes visible the file
        // it names is already served.
        ASSERT_NO_FATAL_FAILURE(
            saveAtomically(published() + QStringLiteral("files/") + TrayApplication, "tray 44"));
        ASSERT_NO_FATAL_FAILURE(saveAtomically(published() + QStringLiteral("oi_setup.xml"), text));
    }

    static void saveAtomically(const QString& path, const QByteArray& bytes)
    {
        // QSaveFile writes to a temporary file and commit replaces the target, so the service
        // never serves a half-written file.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
    }

    std::filesystem::path installed(const QString& name)
    {
        return m_machine.machine().mapPath(test::AppPath + name);
    }

    std::pair<int, QString> run(const QString& command)
    {
        const test::ProgramResult result = test::runOnMachine(
            "zrv-update", m_machine,
            {command, m_location, QStringLiteral("FREE"), QStringLiteral("english")});
        // A non-zero exit code only records a failure; the output is still returned so later steps
        // can run.
        EXPECT_EQ(result.exitCode, 0) << command.toStdString() << ": " << result.err.constData();
        return {result.exitCode, result.outText()};
    }

    test::TestMachine m_machine;
    test::ServiceProcess m_service;
    QString m_location;
};

} // namespace

TEST_F(ReferenceServiceTest, SetupInstallsTheReleaseAndUpdateJustTheChangedFile)
{
    ASSERT_NO_FATAL_FAILURE(writeLocalCopy());
    const QList<std::pair<QString, QByteArray>> files = releaseFiles();
    // The english FREE release of the reference data holds eight files; the loop below compares
    // each of them after setup.
    ASSERT_EQ(files.size(), 8);
    run(QStringLiteral("setup"));
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(test::readFile(installed(name)), bytes) << name.toStdString();
    // After setup the local copy matches the service, so check prints nothing.
    EXPECT_EQ(run(QStringLiteral("check")).second, QString());
    // Programs arrive runnable; other files do not.
    const auto mode = [&](const char* name) {
        return std::filesystem::status(installed(QString::fromLatin1(name))).permissions();
    };
    EXPECT_NE(mode("Zrv_SysTray.exe") & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    EXPECT_EQ(mode("zilive.ico") & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);

    ASSERT_NO_FATAL_FAILURE(publishNewRelease());
    // check ends its line with "\n", while check-update ends its line with "\r\n".
    EXPECT_EQ(run(QStringLiteral("check")).second,
              QStringLiteral("Zorva Inside 1.0.0.43 [Major Release]\n"));
    EXPECT_EQ(run(QStringLiteral("check-update")).second,
              QStringLiteral("Tray application [Update Major]\r\n"));
    // A file the update must not touch keeps what the machine holds.
    test::writeFile(installed(QStringLiteral("Edrive.exe")), "kept");
    run(QStringLiteral("update"));
    EXPECT_EQ(test::readFile(installed(TrayApplication)), "tray 44");
    // The update rewrote only the changed tray application, so the marker written into Edrive.exe
    // survives.
    EXPECT_EQ(test::readFile(installed(QStringLiteral("Edrive.exe"))), "kept");
    EXPECT_EQ(run(QStringLiteral("check")).second, QString());
    EXPECT_EQ(run(QStringLiteral("check-update")).second, QString());
}
