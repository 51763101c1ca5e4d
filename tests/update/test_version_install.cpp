// Installation passes of the update engine: setup, updateMe, FillGridNewRelease and the
// two view methods, against a server and a machine of the test's own.

#include "FileDigest.h"
#include "UpdateErrors.h"
#include "VersionEngineFixture.h"
#include "com/ComError.h"
#include "machine/MachineProfile.h"
#include "net/HttpRequest.h"
#include "support/ReleaseKey.h"

#include <QCryptographicHash>
#include <atomic>
#include <functional>

namespace zrv::test {
namespace {

// Runs whole install passes of VersionEngine (setup, updateMe, viewUpdate with FillGridNewRelease,
// and viewLastRelease). They run against the fixture's HTTP server, a host folder that mirrors the
// machine's paths, and a recording view. Each test publishes a remote descriptor of English FREE
// releases built from sections of Entry values, may write a local copy, and serves, cuts or
// withholds files. It then checks the installed bytes, leftover files, progress calls, view rows
// and captions, the registration log, and what the local copy records afterwards. A pass that
// skips files carries on and ends with a DownloadFailure that lists them, which notInstalled reads
// back.
const QString English = QStringLiteral("english");
const QString Free = QStringLiteral("FREE");

// A caller's progress bar, reached by name: every call in order.
class RecordingProgressBar : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    // init records its step count, so "init 3" means a section of three entries was announced; the
    // setup test shows that sections with no entries get no init.
    Q_INVOKABLE void init(int steps) { calls.append(QStringLiteral("init %1").arg(steps)); }
    Q_INVOKABLE void NextStep() { calls.append(QStringLiteral("NextStep")); }
    Q_INVOKABLE void Reset() { calls.append(QStringLiteral("Reset")); }
};

QString sha256Hex(const QByteArray& content)
{
    // toHex gives lower-case hex, the form the sha256 attributes carry here; the b.dll entry
    // upper-cases it to show the comparison ignores case.
    return QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// The files a pass named as not installed when it failed at its end, in order.
QStringList notInstalled(const std::function<void()>& pass)
{
    // If the pass returns normally, a failure is recorded and the list is empty. If it fails with
    // another number, that is reported, but the names are still returned.
    try {
        pass();
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), UpdateError::DownloadFailure)
            << error.description().toStdString();
        QStringList names;
        // The first description line is a heading. Each later line starts with a file name and ":
        // ", so the text before the first ": " is the name; "a.dll: reason" gives "a.dll".
        for (const QString& line : error.description().split(u'\n').mid(1))
            names.append(line.trimmed().section(QStringLiteral(": "), 0, 0));
        return names;
    }
    ADD_FAILURE() << "the pass named no file as not installed";
    return {};
}

class InstallTest : public VersionEngineTest
{
protected:
    ComPtr<IDispatch> bar() { return QObjectDispatch::wrap(&m_bar); }
    // By default a file goes from the fixture's files URL into [APP_PATH]; a destination argument
    // replaces only the folder, for example "[OS_SYSTEM]\\" for a system file.
    QString entryAttributes(const QString& destination = QStringLiteral("[APP_PATH]")) const
    {
        return QStringLiteral("location=\"%1\" destination=\"%2\"").arg(filesUrl(), destination);
    }
    Entry entry(const char* name, const char* version, const QString& more = {}) const
    {
        // Extra attributes such as sha256 or date follow the location and destination after one
        // space.
        return Entry{QString::fromLatin1(name), QString::fromLatin1(version),
                     entryAttributes() + u' ' + more};
    }
    void publishRelease(const QString& number,
                        const QList<std::pair<QString, QList<Entry>>>& sections,
                        const QString& attributes = {})
    {
        publish(descriptorXml(English, releaseXml(Free, number, attributes, sections)));
    }
    void writeLocalRelease(const QString& number,
                           const QList<std::pair<QString, QList<Entry>>>& sections)
    {
        writeLocal(descriptorXml(English, releaseXml(Free, number, {}, sections)));
    }
    QByteArray appFile(const QString& name) { return readFile(hostPath(AppFolder + name)); }
    // The host side of [APP_PATH], listed directly by leftovers and by the letter-case test.
    std::filesystem::path appHostFolder() { return hostPath(AppFolder); }
    // Every file of a folder that a pass may have left behind.
    QStringList leftovers(const std::filesystem::path& folder)
    {
        QStringList names;
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            const QString name = QString::fromStdString(item.path().filename().string());
            // Hidden names, names containing ".tmp" and names containing "~" count as remnants of
            // a write; an empty result means a pass left no such file, even one that failed
            // partway.
            if (name.startsWith(u'.') || name.contains(QLatin1String(".tmp")) ||
                name.contains(QLatin1String("~")))
                names.append(name);
        }
        return names;
    }

    RecordingProgressBar m_bar;
};

// Three sections hold one file each and two sections are empty. Each filled section gets "init 1"
// and one NextStep, and the view lists the installed files in descriptor order.
TEST_F(InstallTest, SetupInstallsEveryFileWithItsPlaceholdersReplaced)
{
    serveFile(QStringLiteral("zrv_outlook.dll"), "add-in");
    serveFile(QStringLiteral("msxml3.dll"), "parser");
    serveFile(QStringLiteral("outlookIntegration.xml"), "<dictionary/>");
    publishRelease(
        QStringLiteral("12"),
        {{QStringLiteral("zorvaDlls"), {entry("zrv_outlook.dll", "2.1.0.4")}},
         {QStringLiteral("winDlls"),
          {Entry{"msxml3.dll", "8.4", entryAttributes(QStringLiteral("[OS_SYSTEM]\\"))}}},
         {QStringLiteral("languageFile"), {entry("outlookIntegration.xml", "7")}},
         {QStringLiteral("othersFiles"), {}},
         {QStringLiteral("scripts"), {}}});
    // A marker text: any write by setup to the local copy would change it.
    writeLocal(QStringLiteral("<setup>untouched</setup>"));

    VersionEngine engine(viewProvider());
    engine.setup(Free, location(), bar(), English);

    EXPECT_EQ(appFile(QStringLiteral("zrv_outlook.dll")), QByteArray("add-in"));
    // On this machine [OS_SYSTEM] maps to C:\\WINDOWS\\SYSTEM32, so msxml3.dll lands outside the
    // application folder.
    EXPECT_EQ(readFile(hostPath(QStringLiteral("C:\\WINDOWS\\SYSTEM32\\msxml3.dll"))),
              QByteArray("parser"));
    EXPECT_EQ(appFile(QStringLiteral("outlookIntegration.xml")), QByteArray("<dictionary/>"));
    EXPECT_EQ(readLocal(), QStringLiteral("<setup>untouched</setup>"));
    // setup never calls Reset, not even for its empty sections.
    EXPECT_EQ(m_bar.calls,
              (QStringList{"init 1", "NextStep", "init 1", "NextStep", "init 1", "NextStep"}));
    EXPECT_EQ(m_view.names(),
              (QStringList{"zrv_outlook.dll", "msxml3.dll", "outlookIntegration.xml"}));
    EXPECT_TRUE(leftovers(appHostFolder()).isEmpty());
    // Every installed file is passed to the registration tool, whatever its kind.
    EXPECT_TRUE(
        waitForLog(QStringLiteral("begin /s C:\\Program Files\\Zorva\\outlookIntegration.xml")));
    EXPECT_TRUE(waitForLog(QStringLiteral("begin /s C:\\WINDOWS\\SYSTEM32\\msxml3.dll")));
}

TEST_F(InstallTest, AnExistingFileIsUnregisteredWaitedForAndReplacedThenRegisteredWithoutWaiting)
{
    // Registrations are held and unregistration takes 2 seconds, so the log shows which of them
    // setup waited for before returning.
    m_unregisterSeconds = 2;
    installRegsvr32StandIn();
    holdRegistrations();
    writeFile(hostPath(AppFolder + QStringLiteral("old.dll")), "old");
    serveFile(QStringLiteral("old.dll"), "new");
    serveFile(QStringLiteral("fresh.dll"), "fresh");
    publishRelease(QStringLiteral("12"), {{QStringLiteral("zorvaDlls"),
                                           {entry("old.dll", "2"), entry("fresh.dll", "1")}}});

    VersionEngine engine(viewProvider());
    engine.setup(Free, location(), bar(), English);

    const QString oldFile = QStringLiteral("C:\\Program Files\\Zorva\\old.dll");
    const QString freshFile = QStringLiteral("C:\\Program Files\\Zorva\\fresh.dll");
    // The log as it stands when setup returns. old.dll's unregistration has ended, so setup waited
    // for it. fresh.dll's registration has not ended, so setup did not wait for it.
    const QStringList atReturn = regsvr32Log();
    EXPECT_TRUE(atReturn.contains(QStringLiteral("end /s /u ") + oldFile))
        << atReturn.join(u'\n').toStdString();
    EXPECT_FALSE(atReturn.contains(QStringLiteral("end /s ") + freshFile));
    EXPECT_FALSE(atReturn.contains(QStringLiteral("begin /s /u ") +
                                   freshFile)); // a missing file is not unregistered
    EXPECT_EQ(appFile(QStringLiteral("old.dll")), QByteArray("new"));
    // Releasing the held registrations lets fresh.dll's end; the full log then shows old.dll
    // unregistered before its new copy was registered.
    releaseRegistrations();
    EXPECT_TRUE(waitForLog(QStringLiteral("end /s ") + freshFile));
    const QStringList log = regsvr32Log();
    EXPECT_LT(log.indexOf(QStringLiteral("end /s /u ") + oldFile),
              log.indexOf(QStringLiteral("begin /s ") + oldFile));
}

// a.dll's served bytes do not match the digest of "genuine", so it keeps "old a" and is never
// registered. b.dll matches even though its digest is upper-case hex. c.dll has no digest and is
// installed as served.
TEST_F(InstallTest, AFileThatFailsItsDigestIsNotInstalledAndThePassGoesOn)
{
    writeFile(hostPath(AppFolder + QStringLiteral("a.dll")), "old a");
    serveFile(QStringLiteral("a.dll"), "tampered");
    serveFile(QStringLiteral("b.dll"), "good b");
    serveFile(QStringLiteral("c.dll"), "good c");
    publishRelease(
        QStringLiteral("12"),
        {{QStringLiteral("zorvaDlls"),
          {entry("a.dll", "2", QStringLiteral("sha256=\"%1\"").arg(sha256Hex("genuine"))),
           entry("b.dll", "2", QStringLiteral("sha256=\"%1\"").arg(sha256Hex("good b").toUpper())),
           entry("c.dll", "2")}}});

    VersionEngine engine(viewProvider());
    EXPECT_EQ(notInstalled([&] { engine.setup(Free, location(), bar(), English); }),
              QStringList{"a.dll"});

    EXPECT_EQ(appFile(QStringLiteral("a.dll")), QByteArray("old a"));
    EXPECT_EQ(appFile(QStringLiteral("b.dll")), QByteArray("good b"));
    EXPECT_EQ(appFile(QStringLiteral("c.dll")), QByteArray("good c"));
    EXPECT_TRUE(leftovers(appHostFolder()).isEmpty());
    EXPECT_TRUE(waitForLog(QStringLiteral("end /s C:\\Program Files\\Zorva\\c.dll")));
    // No registration line may end in a.dll, so a file that fails its digest is not unregistered
    // either.
    for (const QString& line : regsvr32Log())
        EXPECT_FALSE(line.endsWith(QLatin1String("a.dll"))) << line.toStdString();
}

// A release key named in the service profile: nothing of a descriptor it does not prove
// is used, and in one it proves, a file without a digest is proven by nothing.
TEST_F(InstallTest, ASignedReleaseIsProvenBeforeAnyFileIsTouched)
{
    // The profile named by ZRV_PROFILE holds key 'r'. The signature is served at the descriptor's
    // path plus ".sig", and a null signature is answered with 404.
    const ReleaseKey release('r');
    QTemporaryDir profiles;
    const QString profile = profiles.filePath(QStringLiteral("profile.ini"));
    ASSERT_TRUE(release.writeProfile(profile));
    qputenv("ZRV_PROFILE", QFile::encodeName(profile));
    writeFile(hostPath(AppFolder + QStringLiteral("a.dll")), "old a");
    serveFile(QStringLiteral("a.dll"), "new a");
    serveFile(QStringLiteral("b.dll"), "new b");
    publishRelease(QStringLiteral("12"),
                   {{QStringLiteral("zorvaDlls"),
                     {entry("a.dll", "2", QStringLiteral("sha256=\"%1\"").arg(sha256Hex("new a"))),
                      entry("b.dll", "2")}}});
    // served is the exact descriptor text as UTF-8; only a signature by key 'r' over exactly these
    // bytes is accepted.
    const QByteArray served = m_remote.toUtf8();
    QByteArray signature;
    m_server.route(QStringLiteral("/app/oi_setup.xml.sig"), [&](const HttpExchange&) {
        return signature.isNull() ? HttpReply::text("missing", "text/plain", 404)
                                  : HttpReply::text(signature);
    });
    // Three refusals: no signature (404), the right bytes signed by key 'o', and key 'r' over the
    // bytes plus one space. Each must fail before any file changes, with a message that starts
    // "The release is refused:" and names the host 127.0.0.1.
    const struct
    {
        const char* what;
        QByteArray signature;
    } refused[] = {
        {"no signature", QByteArray()},
        {"signed by another key", ReleaseKey('o').sign(served)},
        {"a signature of other bytes", release.sign(served + ' ')},
    };
    for (const auto& c : refused) {
        signature = c.signature;
        VersionEngine engine(viewProvider());
        try {
            engine.setup(Free, location(), bar(), English);
            ADD_FAILURE() << c.what << ": the pass went on";
        } catch (const ComError& error) {
            EXPECT_TRUE(error.description().startsWith(QLatin1String("The release is refused:")) &&
                        error.description().contains(QStringLiteral("127.0.0.1")))
                << c.what << ": " << error.description().toStdString();
        }
        EXPECT_EQ(appFile(QStringLiteral("a.dll")), QByteArray("old a")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("b.dll"))));
    }

    // With a valid signature, a.dll's digest proves it and it is installed; b.dll has no digest,
    // so in a signed release it is named as not installed.
    signature = release.sign(served);
    VersionEngine engine(viewProvider());
    EXPECT_EQ(notInstalled([&] { engine.setup(Free, location(), bar(), English); }),
              QStringList{"b.dll"});
    EXPECT_EQ(appFile(QStringLiteral("a.dll")), QByteArray("new a"));
    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("b.dll"))));
}

TEST_F(InstallTest, AFailedDownloadLeavesTheOldFileAndNoPartFile)
{
    writeFile(hostPath(AppFolder + QStringLiteral("a.dll")), "old a");
    writeFile(hostPath(AppFolder + QStringLiteral("b.dll")), "old b");
    serveFile(QStringLiteral("b.dll"), "new b");
    // This route sends 5000 of 100000 bytes and then cuts; missing.dll is never served.
    m_server.route(QStringLiteral("/cut/a.dll"), [](const HttpExchange&) {
        HttpReply reply = HttpReply::text(QByteArray(100000, 'x'), "application/octet-stream");
        reply.cutAfter = 5000;
        return reply;
    });
    publishRelease(QStringLiteral("12"),
                   {{QStringLiteral("zorvaDlls"),
                     {Entry{"a.dll", "2",
                            QStringLiteral("location=\"%1\" destination=\"[APP_PATH]\"")
                                .arg(m_server.url(QStringLiteral("/cut/")))},
                      entry("missing.dll", "1"), entry("b.dll", "2")}}});

    VersionEngine engine(viewProvider());
    // Names follow descriptor order, and b.dll, which comes after both failures, is still
    // installed: one failed file does not stop the pass.
    EXPECT_EQ(notInstalled([&] { engine.setup(Free, location(), bar(), English); }),
              (QStringList{"a.dll", "missing.dll"}));

    EXPECT_EQ(appFile(QStringLiteral("a.dll")), QByteArray("old a"));
    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("missing.dll"))));
    EXPECT_EQ(appFile(QStringLiteral("b.dll")), QByteArray("new b"));
    EXPECT_TRUE(leftovers(appHostFolder()).isEmpty());
}

TEST_F(InstallTest, AFileWhoseEndOnlyTheConnectionClosingMarksNeedsItsDigest)
{
    // content is 135000 bytes, so a half reply stops at 67500.
    const QByteArray content(135000, 'c');
    writeFile(hostPath(AppFolder + QStringLiteral("half.dll")), "old half");
    m_server.route(QStringLiteral("/closing/*"), [&](const HttpExchange& request) {
        HttpReply reply = HttpReply::text(content, "application/octet-stream");
        // closeDelimited marks the body's end only by closing the connection, so a cut reply looks
        // complete to the receiver.
        reply.closeDelimited = true;
        // Every path containing "half" is cut, half-proven.dll included.
        if (request.path.contains(QLatin1String("half")))
            reply.cutAfter = content.size() / 2;
        return reply;
    });
    const QString digest = QStringLiteral("sha256=\"%1\"").arg(sha256Hex(content));
    const auto closing = [&](const char* name, const QString& more = {}) {
        return Entry{QString::fromLatin1(name), QStringLiteral("1"),
                     QStringLiteral("location=\"%1\" destination=\"[APP_PATH]\" %2")
                         .arg(m_server.url(QStringLiteral("/closing/")), more)};
    };
    publishRelease(QStringLiteral("12"),
                   {{QStringLiteral("zorvaDlls"),
                     {closing("half.dll"), closing("whole.dll"), closing("half-proven.dll", digest),
                      closing("proven.dll", digest)}}});

    VersionEngine engine(viewProvider());
    // Without a digest such a file is refused even when whole (whole.dll). The digest rejects the
    // half copy (half-proven.dll). Only proven.dll, whole and matching, is installed.
    EXPECT_EQ(notInstalled([&] { engine.setup(Free, location(), bar(), English); }),
              (QStringList{"half.dll", "whole.dll", "half-proven.dll"}));

    EXPECT_EQ(appFile(QStringLiteral("half.dll")), QByteArray("old half"));
    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("whole.dll"))));
    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("half-proven.dll"))));
    EXPECT_EQ(appFile(QStringLiteral("proven.dll")), content);
    EXPECT_TRUE(leftovers(appHostFolder()).isEmpty());
}

TEST_F(InstallTest, SetupTakesTheFilesThatDidNotArriveOutOfTheLocalCopySoThatAnUpdateInstallsThem)
{
    // The same release is both local and remote, so only files left out of the local copy would
    // count as updates afterwards.
    const QList<std::pair<QString, QList<Entry>>> release = {
        {QStringLiteral("zorvaDlls"),
         {entry("good.dll", "1"), entry("cut.dll", "1"), entry("broken.dll", "1")}},
        {QStringLiteral("scripts"), {entry("run.vbs", "1")}}};
    // The local copy as the setup program writes it before setup runs: every file listed.
    writeLocalRelease(QStringLiteral("12"), release);
    publishRelease(QStringLiteral("12"), release);
    for (const char* name : {"good.dll", "cut.dll", "broken.dll", "run.vbs"})
        serveFile(QString::fromLatin1(name), name);
    // healthy switches both routes. Before, cut.dll stops at 5000 bytes and broken.dll answers
    // 500. After, cutAfter is -1 and both serve in full.
    std::atomic<bool> healthy = false;
    m_server.route(QStringLiteral("/files/cut.dll"), [&](const HttpExchange&) {
        HttpReply reply = HttpReply::text(QByteArray(100000, 'x'), "application/octet-stream");
        reply.cutAfter = healthy ? -1 : 5000;
        return reply;
    });
    m_server.route(QStringLiteral("/files/broken.dll"), [&](const HttpExchange&) {
        return healthy ? HttpReply::text("broken.dll") : HttpReply::text("oops", "text/plain", 500);
    });

    VersionEngine engine(viewProvider());
    EXPECT_EQ(notInstalled([&] { engine.setup(Free, location(), bar(), English); }),
              (QStringList{"cut.dll", "broken.dll"}));
    EXPECT_EQ(appFile(QStringLiteral("good.dll")), QByteArray("good.dll"));
    VersionEngine check(viewProvider());
    // checkUpdate now lists cut.dll and broken.dll, so setup took them out of the local copy. Each
    // line is the name, " text" and CRLF, in descriptor order.
    EXPECT_EQ(check.checkUpdate(location(), Free, English),
              QStringLiteral("cut.dll text\r\nbroken.dll text\r\n"));

    healthy = true;
    // The same engine runs updateMe once the server is healthy; it fetches exactly the two missing
    // files, and nothing is left to update afterwards.
    engine.updateMe(Free, location(), bar(), English);
    EXPECT_EQ(appFile(QStringLiteral("cut.dll")), QByteArray(100000, 'x'));
    EXPECT_EQ(appFile(QStringLiteral("broken.dll")), QByteArray("broken.dll"));
    EXPECT_EQ(check.checkUpdate(location(), Free, English), QString());
}

TEST_F(InstallTest, ATargetIsFoundWhateverItsLetterCaseAlsoWhenThePassPlacedIt)
{
    // Host names: the machine's own mapping would find one spelling for both picks.
    for (const char* name : {"Addin.DLL", "Pick.dll", "pick.dll"})
        writeFile(appHostFolder() / name, "old");
    // Entries twice.dll and TWICE.DLL name one target, so the later one's bytes win. PICK.dll has
    // no exact spelling on disk but two case-insensitive matches, Pick.dll and pick.dll.
    for (const char* name : {"addin.dll", "twice.dll", "TWICE.DLL", "PICK.dll"})
        serveFile(QString::fromLatin1(name), name);
    publishRelease(QStringLiteral("12"), {{QStringLiteral("zorvaDlls"),
                                           {entry("addin.dll", "1"), entry("twice.dll", "1"),
                                            entry("TWICE.DLL", "1"), entry("PICK.dll", "1")}}});

    VersionEngine engine(viewProvider());
    engine.setup(Free, location(), bar(), English);

    QStringList files;
    for (const auto& item : std::filesystem::directory_iterator(appHostFolder()))
        files.append(QString::fromStdString(item.path().filename().string()));
    files.sort();
    // The exact spelling when there is one, else the first in byte order.
    EXPECT_EQ(files, (QStringList{"Addin.DLL", "Pick.dll", "pick.dll", "twice.dll"}));
    // addin.dll finds Addin.DLL by case, and the file keeps its spelling. "Pick.dll" sorts before
    // "pick.dll" because 'P' (0x50) precedes 'p' (0x70), so only Pick.dll is replaced.
    EXPECT_EQ(appFile(QStringLiteral("Addin.DLL")), QByteArray("addin.dll"));
    EXPECT_EQ(appFile(QStringLiteral("twice.dll")), QByteArray("TWICE.DLL"));
    EXPECT_EQ(appFile(QStringLiteral("Pick.dll")), QByteArray("PICK.dll"));
    EXPECT_EQ(appFile(QStringLiteral("pick.dll")), QByteArray("old"));
}

TEST_F(InstallTest, DestinationsOutsideTheMachineAreRefused)
{
    serveFile(QStringLiteral("evil.dll"), "evil");
    serveFile(QStringLiteral("good.dll"), "good");
    // outside is the host folder just above the machine root, the place a climb out of [APP_PATH]
    // would reach.
    const std::filesystem::path outside = m_machine.root().parent_path() / "evil.dll";
    const QString hostDestination =
        QString::fromStdString(m_machine.root().parent_path().string()) + u'/';
    // Three evil.dll entries leave the machine in three ways: a relative climb out of [APP_PATH],
    // another drive letter, and a raw host path.
    publishRelease(
        QStringLiteral("12"),
        {{QStringLiteral("zorvaDlls"),
          {Entry{"evil.dll", "1", entryAttributes(QStringLiteral("[APP_PATH]..\\..\\..\\..\\"))},
           Entry{"evil.dll", "1", entryAttributes(QStringLiteral("D:\\"))},
           Entry{"evil.dll", "1", entryAttributes(hostDestination)}, entry("good.dll", "1")}}});

    VersionEngine engine(viewProvider());
    EXPECT_EQ(notInstalled([&] { engine.setup(Free, location(), bar(), English); }),
              (QStringList{"evil.dll", "evil.dll", "evil.dll"}));

    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(appFile(QStringLiteral("good.dll")), QByteArray("good"));
    // No request ends in evil.dll, so destinations are checked before any download. All four
    // entries still advance the bar.
    int fetched = 0;
    for (const HttpExchange& request : m_server.requests())
        fetched += request.path.endsWith(QLatin1String("evil.dll")) ? 1 : 0;
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(m_bar.calls.count(QStringLiteral("NextStep")), 4);
}

TEST_F(InstallTest, AStandardUsersMachineTakesNoFileIntoItsSystemOrProgramFolders)
{
    serveFile(QStringLiteral("zrv_outlook.dll"), "add-in");
    serveFile(QStringLiteral("msxml3.dll"), "parser");
    serveFile(QStringLiteral("mine.dat"), "mine");
    const QString userFolder =
        QStringLiteral("C:\\Documents and Settings\\User\\Application Data\\Zorva\\");
    publishRelease(
        QStringLiteral("12"),
        {{QStringLiteral("zorvaDlls"),
          {entry("zrv_outlook.dll", "1"),
           Entry{"msxml3.dll", "8.4", entryAttributes(QStringLiteral("[OS_SYSTEM]\\parser\\"))},
           Entry{"mine.dat", "1", entryAttributes(userFolder)}}}});
    // With Rights set to standard, files bound for [APP_PATH] or [OS_SYSTEM] are refused, while a
    // folder under the user's application data stays allowed.
    m_machine.machine().profile().setValue(MachineProfile::Rights, QStringLiteral("standard"));

    VersionEngine engine(viewProvider());
    EXPECT_EQ(notInstalled([&] { engine.setup(Free, location(), bar(), English); }),
              (QStringList{"zrv_outlook.dll", "msxml3.dll"}));

    // Nothing is written to either refused place, not even the parser subfolder, and no .dll
    // request reaches the server.
    EXPECT_TRUE(std::filesystem::is_empty(appHostFolder()));
    EXPECT_FALSE(
        std::filesystem::exists(hostPath(QStringLiteral("C:\\WINDOWS\\system32\\parser"))));
    EXPECT_EQ(readFile(hostPath(userFolder + QStringLiteral("mine.dat"))), QByteArray("mine"));
    for (const HttpExchange& request : m_server.requests())
        EXPECT_FALSE(request.path.endsWith(QLatin1String(".dll"))) << request.path.toStdString();
}

TEST_F(InstallTest, UpdateMeInstallsNewAndChangedFilesAndRecordsThemOneByOne)
{
    // The local copy has changed.dll at version 1 with date "old", an empty winDlls and no
    // languageFile section.
    const QList<std::pair<QString, QList<Entry>>> installed = {
        {QStringLiteral("zorvaDlls"),
         {entry("same.dll", "1"), entry("changed.dll", "1", QStringLiteral("date=\"old\""))}},
        {QStringLiteral("winDlls"), {}},
        {QStringLiteral("scripts"), {entry("keep.vbs", "1")}}};
    writeLocalRelease(QStringLiteral("12"), installed);
    serveFile(QStringLiteral("changed.dll"), "changed");
    serveFile(QStringLiteral("added.dll"), "added");
    serveFile(QStringLiteral("win.dll"), "win");
    serveFile(QStringLiteral("dict.xml"), "dict");
    // Each download sees the local copy as saved after the entries before it.
    QStringList localAtDownload;
    m_server.route(QStringLiteral("/files/*"), [&](const HttpExchange& request) {
        // A download of added.dll, for example, records the local copy as it stood while added.dll
        // was being fetched.
        localAtDownload.append(readLocal());
        QMutexLocker lock(&m_mutex);
        // mid(7) strips "/files/" to find the served content, which is read under m_mutex.
        return HttpReply::text(m_files.value(request.path.mid(7)), "application/octet-stream");
    });
    publishRelease(
        QStringLiteral("13"),
        {{QStringLiteral("zorvaDlls"),
          {entry("same.dll", "1"), entry("changed.dll", "2", QStringLiteral("date=\"new\"")),
           entry("added.dll", "1")}},
         {QStringLiteral("winDlls"), {entry("win.dll", "5")}},
         {QStringLiteral("languageFile"), {entry("dict.xml", "7")}},
         {QStringLiteral("scripts"), {entry("keep.vbs", "1")}}});

    VersionEngine engine(viewProvider());
    engine.updateMe(Free, location(), bar(), English);

    EXPECT_EQ(appFile(QStringLiteral("changed.dll")), QByteArray("changed"));
    EXPECT_EQ(appFile(QStringLiteral("added.dll")), QByteArray("added"));
    EXPECT_EQ(appFile(QStringLiteral("win.dll")), QByteArray("win"));
    EXPECT_EQ(appFile(QStringLiteral("dict.xml")), QByteArray("dict"));
    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("same.dll"))));
    // same.dll and keep.vbs keep their versions and are not fetched, so four downloads happen:
    // changed.dll, added.dll, win.dll, dict.xml. Index 1 is the added.dll download, so changed.dll
    // is already saved at version 2 and added.dll is not yet recorded.
    ASSERT_EQ(localAtDownload.size(), 4);
    EXPECT_TRUE(localAtDownload[1].contains(QLatin1String("<changed.dll version=\"2\"")))
        << localAtDownload[1].toStdString();
    EXPECT_FALSE(localAtDownload[1].contains(QLatin1String("added.dll")));
    EXPECT_TRUE(localAtDownload[2].contains(QLatin1String("<added.dll")));
    EXPECT_EQ(m_view.names(), (QStringList{"changed.dll", "added.dll", "win.dll", "dict.xml"}));
    // zorvaDlls gets "init 3" and three steps even though same.dll is skipped, and unchanged
    // keep.vbs still gets its step. The one Reset falls between languageFile and scripts.
    EXPECT_EQ(m_bar.calls,
              (QStringList{"init 3", "NextStep", "NextStep", "NextStep", "init 1", "NextStep",
                           "init 1", "NextStep", "Reset", "init 1", "NextStep"}));

    // Only "version" of a changed entry is copied; the new entries are recorded, even
    // where the local copy had no section, and the release number is recorded last.
    VersionEngine check(viewProvider());
    EXPECT_EQ(check.checkVersion(location(), Free, English), QString());
    EXPECT_EQ(check.checkUpdate(location(), Free, English), QString());
    EXPECT_EQ(check.getNodebyPath(QStringLiteral("//setup/english/FREE/zorvaDlls/changed.dll"))
                  .attribute(QStringLiteral("date")),
              QStringLiteral("old"));
    // Release 13 is recorded because every changed entry arrived; compare the next test, where the
    // number stays 12.
    EXPECT_EQ(check.getLocalReleaseNumber(Free, English), QStringLiteral("13"));
    EXPECT_TRUE(leftovers(appHostFolder()).isEmpty());
}

TEST_F(InstallTest, UpdateMeRecordsOnlyTheFilesThatArrived)
{
    // a.dll fails its digest and gone.dll is never served, so only b.dll arrives and only b.dll is
    // recorded.
    writeLocalRelease(QStringLiteral("12"),
                      {{QStringLiteral("zorvaDlls"), {entry("a.dll", "1"), entry("b.dll", "1")}}});
    writeFile(hostPath(AppFolder + QStringLiteral("a.dll")), "old a");
    serveFile(QStringLiteral("a.dll"), "tampered");
    serveFile(QStringLiteral("b.dll"), "new b");
    publishRelease(
        QStringLiteral("13"),
        {{QStringLiteral("zorvaDlls"),
          {entry("a.dll", "2", QStringLiteral("sha256=\"%1\"").arg(sha256Hex("genuine"))),
           entry("b.dll", "2", QStringLiteral("sha256=\"%1\"").arg(sha256Hex("new b"))),
           entry("gone.dll", "1")}}});

    VersionEngine engine(viewProvider());
    EXPECT_EQ(notInstalled([&] { engine.updateMe(Free, location(), bar(), English); }),
              (QStringList{"a.dll", "gone.dll"}));

    EXPECT_EQ(appFile(QStringLiteral("a.dll")), QByteArray("old a"));
    EXPECT_EQ(appFile(QStringLiteral("b.dll")), QByteArray("new b"));
    VersionEngine check(viewProvider());
    EXPECT_EQ(check.checkUpdate(location(), Free, English),
              QStringLiteral("a.dll text\r\ngone.dll text\r\n"));
    // The release is not the installed one while files of it are missing.
    EXPECT_EQ(check.getLocalReleaseNumber(Free, English), QStringLiteral("12"));
}

// Without a local copy, updateMe fails with ObjectNotSet before any progress call or install.
TEST_F(InstallTest, UpdateMeWithoutALocalCopyTouchesNothingAndFailsToRecordTheRelease)
{
    serveFile(QStringLiteral("a.dll"), "a");
    publishRelease(QStringLiteral("13"), {{QStringLiteral("zorvaDlls"), {entry("a.dll", "1")}}});
    VersionEngine engine(viewProvider());
    try {
        engine.updateMe(Free, location(), bar(), English);
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), UpdateError::ObjectNotSet);
    }
    EXPECT_TRUE(m_bar.calls.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("a.dll"))));
}

TEST_F(InstallTest, FillGridInstallsNewFilesAndListsChangedOnes)
{
    writeLocalRelease(
        QStringLiteral("12"),
        {{QStringLiteral("zorvaDlls"), {entry("changed.dll", "1"), entry("same.dll", "1")}}});
    serveFile(QStringLiteral("changed.dll"), "changed");
    serveFile(QStringLiteral("added.dll"), "added");
    publishRelease(QStringLiteral("13"),
                   {{QStringLiteral("zorvaDlls"),
                     {entry("changed.dll", "2"), entry("same.dll", "1"), entry("added.dll", "1")}}},
                   QStringLiteral("description=\"Release 13\" date=\"d\" time=\"t\" "
                                  "emailAuthor=\"a@b\" language=\"english\" type=\"update\""));

    VersionEngine engine(viewProvider());
    // viewUpdate installs added.dll at once but only lists changed.dll, whose local copy is older.
    engine.viewUpdate(Free, location(), bar(), English);

    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("changed.dll"))));
    EXPECT_EQ(appFile(QStringLiteral("added.dll")), QByteArray("added"));
    // The empty design row goes once a file row follows it.
    EXPECT_EQ(m_view.rows.size(), 2);
    // A row holds the name, the new version, the text and an empty fourth column.
    EXPECT_EQ(m_view.rows[1], (QStringList{"changed.dll", "2", "changed.dll text", ""}));
    EXPECT_TRUE(m_view.shown);
    EXPECT_EQ(m_view.captions.value(QStringLiteral("lbl_version")), QStringLiteral("13"));
    EXPECT_EQ(m_view.captions.value(QStringLiteral("lbm_author")), QStringLiteral("a@b"));
    EXPECT_EQ(m_view.captions.value(QStringLiteral("lbl_description")),
              QStringLiteral("Release 13"));
    // The first four calls are the zorvaDlls section: "init 3" and one step per entry.
    EXPECT_EQ(m_bar.calls.mid(0, 4), (QStringList{"init 3", "NextStep", "NextStep", "NextStep"}));
    EXPECT_EQ(m_bar.calls.count(QStringLiteral("Reset")), 4);
    // The release is recorded, but the new file is not: it still counts as new.
    VersionEngine check(viewProvider());
    EXPECT_EQ(check.checkVersion(location(), Free, English), QString());
    EXPECT_EQ(check.checkUpdate(location(), Free, English),
              QStringLiteral("changed.dll text\r\nadded.dll text\r\n"));
}

TEST_F(InstallTest, FillGridWithoutAProgressBarIsAnObjectError)
{
    writeLocalRelease(QStringLiteral("12"), {{QStringLiteral("zorvaDlls"), {entry("a.dll", "1")}}});
    publishRelease(QStringLiteral("13"), {{QStringLiteral("zorvaDlls"), {entry("a.dll", "2")}}});
    VersionEngine engine(viewProvider());
    // checkVersion loads the descriptors, but no bar has been given to this engine, so
    // FillGridNewRelease has none to drive.
    engine.checkVersion(location(), Free, English);
    try {
        engine.FillGridNewRelease(Free, QStringLiteral("zorvaDlls"), English);
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), UpdateError::ObjectNotSet);
    }
}

TEST_F(InstallTest, ViewLastReleaseListsEveryFileWithItsFolderAndInstallsNothing)
{
    writeLocalRelease(QStringLiteral("12"), {});
    publishRelease(QStringLiteral("12"),
                   {{QStringLiteral("zorvaDlls"), {entry("a.dll", "1"), entry("b.dll", "1")}},
                    {QStringLiteral("scripts"), {entry("c.vbs", "1")}}});
    VersionEngine engine(viewProvider());
    // The "HTTP" source word makes viewLastRelease fetch the remote descriptor.
    engine.viewLastRelease(QStringLiteral("HTTP"), Free, location(), bar(), English);

    // One design row plus one row per file gives 4 for three files, and the fourth column shows
    // the files URL. One request means only the descriptor was fetched.
    EXPECT_EQ(m_view.rows.size(), 4);
    EXPECT_EQ(m_view.rows[1], (QStringList{"a.dll", "1", "a.dll text", filesUrl()}));
    EXPECT_EQ(m_view.captions.value(QStringLiteral("lbl_version")), QStringLiteral("12"));
    EXPECT_TRUE(m_bar.calls.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(hostPath(AppFolder + QStringLiteral("a.dll"))));
    EXPECT_EQ(m_server.requestCount(), 1);

    // Another source word reloads nothing: an engine holding no descriptor fails.
    VersionEngine fresh(viewProvider());
    EXPECT_THROW(fresh.viewLastRelease(QStringLiteral("CACHE"), Free, location(), bar(), English),
                 ComError);
}

TEST_F(InstallTest, EmptyReleaseKeepsTheDesignRows)
{
    writeLocalRelease(QStringLiteral("12"), {});
    publishRelease(QStringLiteral("12"), {});
    VersionEngine engine(viewProvider());
    engine.viewLastRelease(QStringLiteral("HTTP"), Free, location(), bar(), English);
    // With no files, the empty design row stays, so the grid keeps 2 rows rather than 1 plus one
    // per file; the view's autoSized count is 1.
    EXPECT_EQ(m_view.rows.size(), 2);
    EXPECT_EQ(m_view.autoSized, 1);
}

} // namespace
} // namespace zrv::test

#include "test_version_install.moc"
