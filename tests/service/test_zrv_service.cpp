/*
 * Runs the service program end to end through ServiceProcess and curl. It covers start and stop,
 * reuse of a seeded data folder, the setup descriptor with its per-file digests and signature, and
 * the dictionaries. It also covers the WebDAV account check and its cookie, offers and help pages,
 * the account and profile commands, the certificate and keys, fault injection and the two schemes.
 * ZrvService tests share one process, while ZrvServiceProgram tests start their own, often with
 * options or a chosen data folder. Digests and signatures are checked against the
 * effective-profile.ini that each start writes into its data folder, so the release key comes from
 * the service itself.
 */
#include "ClientHosts.h"
#include "ReleaseSigner.h"
#include "ServiceProcess.h"
#include "ServiceProfile.h"
#include "crypto/ReleaseSignature.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zrv::test;
using zrv::ReleaseSignature;
using zrv::ServiceProfile;
using zrv::service::ReleaseSigner;

namespace {

const QString SetupHost = "mail.zorva.co.uk.localhost";
const QStringList Languages = {"dutch",   "english", "french", "german",
                               "italian", "spanish", "swedish"};

// Counts as well formed when xmllint, reading the bytes from standard input, exits with 0.
bool wellFormed(const QByteArray& xml)
{
    return run("xmllint", {"--noout", "-"}, xml).exitCode == 0;
}

// Every file below dir with its inode and modification time, but the effective profile
// that each start writes afresh.
QStringList fileStamps(const QString& dir)
{
    // Each stamp is the path relative to dir plus its inode and its modification time to the
    // nanosecond, so a rewritten or replaced file changes its stamp. The list is sorted so the
    // iteration order does not matter, and QDir::Hidden takes dot files in too.
    QStringList stamps;
    QDirIterator files(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String("/effective-profile.ini")))
            continue;
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        stamps << QStringLiteral("%1 %2 %3.%4")
                      .arg(path.mid(dir.size()))
                      .arg(status.st_ino)
                      .arg(status.st_mtim.tv_sec)
                      .arg(status.st_mtim.tv_nsec);
    }
    stamps.sort();
    return stamps;
}

// --fail makes curl exit non-zero on an HTTP error, so any failed fetch is recorded as a test
// failure while the body is still returned.
QByteArray get(const ServiceProcess& service, const QString& url)
{
    const ProgramResult result = service.curl({"--fail", url});
    EXPECT_EQ(result.exitCode, 0) << url.toStdString();
    return result.out;
}

const QString Descriptor = "/app/zorvainside/oi_setup.xml";

// Records a failure when the file cannot be loaded, then returns the defaults so the caller can go
// on.
ServiceProfile effectiveProfile(const QString& dataDir)
{
    QString error;
    const std::optional<ServiceProfile> profile =
        ServiceProfile::load(dataDir + "/effective-profile.ini", &error);
    EXPECT_TRUE(profile) << error.toStdString();
    return profile.value_or(ServiceProfile::defaults());
}

// Whether the signature verifies the descriptor with the effective profile's release key.
bool signatureHolds(const ServiceProcess& service, const QByteArray& descriptor,
                    const QByteArray& signatureText)
{
    return ReleaseSignature::verify(effectiveProfile(service.dataDir()).releaseKey(), descriptor,
                                    signatureText);
}

// The cookie of a PROPFIND, or the status when there is none.
struct Check
{
    // status stays 0 when the output holds no number after its last newline.
    int status = 0;
    QByteArray cookie;
};

Check propfind(const ServiceProcess& service, const QString& host, const QString& folder,
               const QString& user, const QString& password, const char* auth = "--anyauth")
{
    // Headers go to standard output and the body is dropped, and -w appends a newline and the
    // status code, so the last line is always the status; "Depth: 0" asks only for the folder
    // itself.
    const ProgramResult result =
        service.curl({"-X", "PROPFIND", auth, "-u", user + ":" + password, "-H", "Depth: 0", "-H",
                      "Content-Type: text/xml", "-D", "-", "-o", "/dev/null", "-w",
                      "\n%{http_code}", service.url(host) + "/" + folder});
    Check check;
    // An output ending in "\n207" gives 207.
    check.status = result.out.mid(result.out.lastIndexOf('\n') + 1).toInt();
    // Header names are matched without regard to case, and only the first Set-Cookie is taken.
    const QRegularExpression cookie("^Set-Cookie: (.*)\r$",
                                    QRegularExpression::MultilineOption |
                                        QRegularExpression::CaseInsensitiveOption);
    check.cookie = cookie.match(QString::fromLatin1(result.out)).captured(1).toLatin1();
    return check;
}

class ZrvService : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_service = new ServiceProcess; }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }
    void SetUp() override
    {
        // On failure the service's first output line is printed to tell why it did not start.
        ASSERT_TRUE(s_service->running()) << s_service->firstLine().constData();
    }
    const ServiceProcess& service() const { return *s_service; }

    static ServiceProcess* s_service;
};
ServiceProcess* ZrvService::s_service = nullptr;

} // namespace

TEST(ZrvServiceProgram, StartsFastAndStopsCleanlyOnSigterm)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    {
        // The inner scope stops and destroys the first process before the folder is stamped.
        ServiceProcess first({}, data); // creates and seeds the folder
        ASSERT_TRUE(first.running()) << first.firstLine().constData();
        EXPECT_EQ(first.stop(), 0);
    }
    // Stamps after the first start; the second start in the same folder must leave every file as
    // it was.
    const QStringList seeded = fileStamps(data);
    ServiceProcess again({}, data);
    ASSERT_TRUE(again.running());
    EXPECT_EQ(again.status({again.url(SetupHost) + "/app/zorvainside/oi_setup.xml"}), 200);
    EXPECT_EQ(again.stop(), 0);
    // The service's error output must report that it stopped.
    EXPECT_TRUE(again.errorOutput().contains("stopped"));
    // What keeps a second start quick: it publishes and seeds nothing again.
    EXPECT_EQ(fileStamps(data), seeded);

    // The effective profile names the port actually bound.
    QSettings effective(data + "/effective-profile.ini", QSettings::IniFormat);
    // The port may change from start to start, and service/port records the one this start bound.
    EXPECT_EQ(effective.value("service/port").toUInt(), again.port());
}

TEST_F(ZrvService, DescriptorListsEveryLanguageWithDigestsOfTheServedFiles)
{
    const QByteArray descriptor =
        get(service(), service().url(SetupHost) + "/app/zorvainside/oi_setup.xml");
    ASSERT_TRUE(wellFormed(descriptor));
    // Captures the element name, its location and a 64-digit hex sha256, in that attribute order;
    // the file's URL is the location with the name appended.
    const QRegularExpression entry(
        "<([A-Za-z_.]+) [^>]*location=\"([^\"]+)\"[^>]*sha256=\"([0-9a-f]{64})\"");
    QSet<QString> names;
    QMap<QString, QByteArray> digests; // URL -> the digest the descriptor gives it
    int entries = 0;
    for (const QRegularExpressionMatch& match : entry.globalMatch(QString::fromUtf8(descriptor))) {
        ++entries;
        names << match.captured(1);
        const QString url = match.captured(2) + match.captured(1);
        // A URL listed more than once must carry the same digest each time; using the current
        // digest as the default makes the first sighting compare equal.
        EXPECT_EQ(digests.value(url, match.captured(3).toLatin1()), match.captured(3).toLatin1());
        digests.insert(url, match.captured(3).toLatin1());
    }
    // 21 distinct URLs are expected: one for each of the seven names other than the dictionary,
    // and fourteen dictionaries, one per language and release.
    EXPECT_EQ(digests.size(), 7 + 14);
    // Each listed URL is fetched and hashed, and its hex SHA-256 must equal the digest the
    // descriptor gives it.
    for (auto it = digests.cbegin(); it != digests.cend(); ++it)
        EXPECT_EQ(
            QCryptographicHash::hash(get(service(), it.key()), QCryptographicHash::Sha256).toHex(),
            it.value())
            << it.key().toStdString();
    // 7 languages times 2 releases times 8 names gives 112 entries.
    EXPECT_EQ(entries, 7 * 2 * 8);
    EXPECT_EQ(names, QSet<QString>({"Zrv_SysTray.exe", "zrv_outlook.dll", "Edrive.exe",
                                    "uninstall.exe", "myDrive.ico", "zilive.ico", "uninstall.ico",
                                    "outlookIntegration.xml"}));
    // Each language lists its two releases first, with the five sections.
    for (const QString& language : Languages) {
        // The lazy .*? stops at the first </FREE>, so each language must open with its FREE
        // release, directly followed by PREMIUM.
        const QRegularExpression releases("<" + language +
                                              ">\\s*<FREE [^>]*>.*?</FREE>\\s*<PREMIUM ",
                                          QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(releases.match(descriptor).hasMatch()) << language.toStdString();
    }
    // 14 of each section means one per language and release.
    for (const char* section : {"zorvaDlls", "winDlls", "languageFile", "othersFiles", "scripts"})
        EXPECT_EQ(descriptor.count(QByteArray("<") + section), 14) << section;
}

TEST_F(ZrvService, AllFourteenDictionariesAreWellFormedAndNameTheServiceHosts)
{
    const QByteArray descriptor =
        get(service(), service().url(SetupHost) + "/app/zorvainside/oi_setup.xml");
    const QRegularExpression location("<outlookIntegration.xml [^>]*location=\"([^\"]+)\"");
    int count = 0;
    for (const QRegularExpressionMatch& match :
         location.globalMatch(QString::fromUtf8(descriptor))) {
        ++count;
        const ProgramResult result = service().curl(
            {"--fail", "-D", "/dev/stderr", match.captured(1) + "outlookIntegration.xml"});
        ASSERT_EQ(result.exitCode, 0);
        EXPECT_TRUE(wellFormed(result.out)) << match.captured(1).toStdString();
        // The header names the encoding that the file declares.
        const bool latin1 =
            result.out.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
        EXPECT_EQ(result.err.contains("charset=ISO-8859-1"), latin1);
        // The dictionary must name the premium host with the live port, so host names are filled
        // in from the profile when the file is served.
        const QByteArray premiumWord = "<zorvamaxcouk>premiummail.zorva.co.uk.localhost:" +
                                       QByteArray::number(service().port()) + "</zorvamaxcouk>";
        EXPECT_TRUE(result.out.contains(premiumWord));
    }
    EXPECT_EQ(count, 14);
}

TEST_F(ZrvService, AccountCheckAnswersWithTheCookieOfTheAccount)
{
    // An empty plainTokenEnd means no cookie is expected, and base64 means the token is decoded
    // before its end is checked. One account is tried with each of the three auth modes; a wrong
    // password or an unknown user gives 401, and a folder that does not exist or belongs to
    // another account gives 404.
    const struct
    {
        const char* host;
        const char* folder;
        const char* user;
        const char* password;
        const char* auth;
        int status;
        const char* plainTokenEnd; // empty: no cookie
        bool base64;
    } cases[] = {
        {"webdav.zorva.co.uk.localhost", "anna", "anna@zorva.co.uk", "anna-free-2004", "--anyauth",
         207, "_uk_0", false},
        {"webdav.zorva.co.uk.localhost", "anna", "anna@zorva.co.uk", "anna-free-2004", "--basic",
         207, "_uk_0", false},
        {"webdav.zorva.co.uk.localhost", "anna", "anna@zorva.co.uk", "anna-free-2004", "--digest",
         207, "_uk_0", false},
        {"webdav.premiummail.zorva.co.uk.localhost", "ben", "ben@zorvamax.co.uk", "ben-max-2004",
         "--anyauth", 207, "_uk_1", true},
        {"webdav.quilmail.fr.localhost", "elise", "elise@quilmail.fr", "elise-libre-2004",
         "--anyauth", 207, "_fr_0", false},
        {"webdav.premiummail.zorva.de.localhost", "dieter", "dieter@zorvamax.de", "dieter-max-2004",
         "--anyauth", 207, "_de_2", false},
        {"webdav.zorva.co.uk.localhost", "anna", "anna@zorva.co.uk", "wrong", "--anyauth", 401, "",
         false},
        {"webdav.zorva.co.uk.localhost", "anna", "anna@zorva.co.uk", "wrong", "--basic", 401, "",
         false},
        {"webdav.zorva.co.uk.localhost", "anna", "nobody@zorva.co.uk", "x", "--anyauth", 401, "",
         false},
        {"webdav.zorva.co.uk.localhost", "nobody", "anna@zorva.co.uk", "anna-free-2004",
         "--anyauth", 404, "", false},
        {"webdav.zorva.co.uk.localhost", "ben", "anna@zorva.co.uk", "anna-free-2004", "--anyauth",
         404, "", false},
    };
    for (const auto& c : cases) {
        const Check check = propfind(service(), c.host, c.folder, c.user, c.password, c.auth);
        EXPECT_EQ(check.status, c.status) << c.user << " " << c.auth;
        if (*c.plainTokenEnd == '\0') {
            EXPECT_TRUE(check.cookie.isEmpty());
            continue;
        }
        // The cookie is named after the folder, as in "WEBDAV_ID_" plus the folder and "=".
        const QByteArray prefix = "WEBDAV_ID_" + QByteArray(c.folder) + "=";
        ASSERT_TRUE(check.cookie.startsWith(prefix)) << check.cookie.constData();
        // The token runs from after "=" to the first ";".
        const QByteArray token =
            check.cookie.mid(prefix.size(), check.cookie.indexOf(';') - prefix.size());
        // Plain tokens contain "_"; base64 tokens must not, the standard base64 alphabet having
        // none.
        EXPECT_EQ(token.contains('_'), !c.base64);
        EXPECT_TRUE((c.base64 ? QByteArray::fromBase64(token) : token).endsWith(c.plainTokenEnd))
            << check.cookie.constData();
    }
    // Without credentials the answer challenges both schemes.
    const ProgramResult bare =
        service().curl({"-X", "PROPFIND", "-D", "-", "-o", "/dev/null",
                        service().url("webdav.zorva.co.uk.localhost") + "/anna"});
    // Both challenges name the same realm.
    EXPECT_TRUE(bare.out.startsWith("HTTP/1.1 401"));
    EXPECT_TRUE(bare.out.contains("WWW-Authenticate: Basic realm=\"Zorva WebDAV\""));
    EXPECT_TRUE(bare.out.contains("WWW-Authenticate: Digest realm=\"Zorva WebDAV\""));
}

TEST_F(ZrvService, ImageOfferAndHelpPagesAreServed)
{
    // -w writes only the content type to out, while -o sends the GIF bytes to err, so each stream
    // can be checked alone.
    const ProgramResult gif =
        service().curl({"--fail", "-w", "%{content_type}", "-o", "/dev/stderr",
                        service().url("images.zorva.co.uk.localhost") +
                            "/m/comc/zorva/cont/zorvainsideprogress.gif"});
    EXPECT_EQ(gif.out, "image/gif");
    QBuffer buffer;
    buffer.setData(gif.err);
    QImageReader reader(&buffer, "gif");
    EXPECT_TRUE(reader.canRead());
    // More than one frame means the picture is animated.
    EXPECT_GT(reader.imageCount(), 1) << "the progress picture is animated";

    for (const char* host :
         {"secure.premiummail.zorva.co.uk.localhost", "secure.premiummail.fjorn.se.localhost"}) {
        const QByteArray offers =
            get(service(), service().url(host) + "/services/content/packs.jsp?TYPE=ZORVAINSIDE");
        EXPECT_TRUE(offers.contains("<table class=\"offers\">")) << host;
    }
    // The second brand's offers page carries its own brand name.
    EXPECT_TRUE(get(service(), service().url("secure.premiummail.fjorn.se.localhost") +
                                   "/services/content/packs.jsp?TYPE=ZORVAINSIDE")
                    .contains("Fjorn Mail"));
    // Each language has its own help page.
    for (const QString& language : Languages)
        EXPECT_EQ(service().status(
                      {service().url(SetupHost) + "/app/zorvainside/help/" + language + ".html"}),
                  200);
}

TEST(ZrvServiceProgram, EditedFilesAreServedWithoutRestart)
{
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    // The published descriptor in the data folder is overwritten while the service runs.
    const QString descriptorFile = service.dataDir() + "/setup/oi_setup.xml";
    const QString url = service.url(SetupHost) + "/app/zorvainside/oi_setup.xml";
    QFile file(descriptorFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The {{setup}} placeholder must come back as the setup host with the live port, so the edited
    // file is read and filled in on each request.
    file.write("<setup><english><FREE number=\"44\" note=\"{{setup}}\"/></english></setup>");
    file.close();
    EXPECT_TRUE(get(service, url)
                    .contains("<FREE number=\"44\" note=\"" +
                              (SetupHost + ":" + QString::number(service.port())).toUtf8() +
                              "\"/>"));
    // Once the file is removed, the same URL answers 404.
    QFile::remove(descriptorFile);
    EXPECT_EQ(service.status({url}), 404);
}

TEST(ZrvServiceProgram, AccountsAddedOnTheCommandLinePassTheCheck)
{
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    const QString program = ServiceProcess::program();
    const QString data = service.dataDir();
    // Exit codes: 0 when an account is added; "-" reads the password from standard input, --base64
    // picks the token form and --paying sets the level; 1 for an address already present or an
    // unknown country; 2 when the password is missing.
    EXPECT_EQ(run(program, {"account", "add", "new@zorva.de", "pw-one", "--data", data}).exitCode,
              0);
    EXPECT_EQ(
        run(program,
            {"account", "add", "b64@zorva.it", "-", "--base64", "--paying", "2", "--data", data},
            "pw-two\n")
            .exitCode,
        0);
    EXPECT_EQ(run(program, {"account", "add", "new@zorva.de", "again", "--data", data}).exitCode,
              1);
    EXPECT_EQ(
        run(program, {"account", "add", "x@zorva.de", "pw", "--country", "mars", "--data", data})
            .exitCode,
        1);
    EXPECT_EQ(run(program, {"account", "add", "x@zorva.de", "--data", data}).exitCode, 2);

    // The list gives one tab-separated line per account, with a country taken from the address's
    // domain, shows a seeded account of country "at", and never prints a password.
    const QByteArray list = run(program, {"account", "list", "--data", data}).out;
    EXPECT_TRUE(list.contains("new@zorva.de\tcountry=de\tpaying=0\ttoken=plain"));
    EXPECT_TRUE(list.contains("b64@zorva.it\tcountry=it\tpaying=2\ttoken=base64"));
    EXPECT_TRUE(list.contains("noah@zorva.at\tcountry=at"));
    EXPECT_FALSE(list.contains("pw-one"));

    EXPECT_EQ(
        propfind(service, "webdav.zorva.de.localhost", "new", "new@zorva.de", "pw-one").status,
        207);
    const Check base64 =
        propfind(service, "webdav.zorva.it.localhost", "b64", "b64@zorva.it", "pw-two");
    EXPECT_EQ(base64.status, 207);
    // 14 is the length of "WEBDAV_ID_b64=" (10 + 3 + 1); the decoded token ends in "_it_2", the
    // country and the paying level given when the account was added.
    EXPECT_TRUE(QByteArray::fromBase64(base64.cookie.mid(14, base64.cookie.indexOf(';') - 14))
                    .endsWith("_it_2"))
        << base64.cookie.constData();
}

TEST(ZrvServiceProgram, ProfileCommandPrintsTheEffectiveProfile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/p.ini";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file sets only the port and the german domain.
    file.write("[service]\nport=9123\n[mailDomains]\ngerman=post.example.de\n");
    file.close();
    // The profile command prints the effective profile: the file's values, plus the defaults for
    // everything the file leaves out, such as the english domain.
    const ProgramResult printed = run(ServiceProcess::program(), {"profile", "--profile", path});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_TRUE(printed.out.contains("port=9123\n"));
    EXPECT_TRUE(printed.out.contains("german=post.example.de\n"));
    EXPECT_TRUE(printed.out.contains("english=zorva.co.uk.localhost\n"));

    const ProgramResult bad =
        run(ServiceProcess::program(), {"profile", "--profile", dir.path() + "/none.ini"});
    // A missing profile file gives 2 with its name on standard error, and so do an unknown command
    // and --port given to the profile command.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("none.ini"));
    EXPECT_EQ(run(ServiceProcess::program(), {"bogus"}).exitCode, 2);
    EXPECT_EQ(run(ServiceProcess::program(), {"profile", "--port", "1"}).exitCode, 2);

    // The service serves the hosts of its profile.
    ServiceProcess service({"--profile", path});
    ASSERT_TRUE(service.running());
    EXPECT_EQ(service.status(
                  {"--resolve",
                   "secure.mail.post.example.de:" + QString::number(service.port()) + ":127.0.0.1",
                   service.url("secure.mail.post.example.de") + "/services/content/packs.jsp"}),
              200);
    // A host outside the profile: its certificate does not name it, and plain HTTP says so.
    const QString packs = "/services/content/packs.jsp";
    // curl's exit code 60 means the peer's certificate could not be verified; over plain HTTP the
    // other port answers 421.
    EXPECT_EQ(service.curl({service.url("secure.mail.zorva.de.localhost") + packs}).exitCode, 60)
        << "the peer's certificate is refused";
    EXPECT_EQ(service.status({service.otherUrl("secure.mail.zorva.de.localhost") + packs}), 421);
}

TEST_F(ZrvService, TheCertificateNamesEveryHostOfTheProfile)
{
    // Every client host of the effective profile must pass TLS with the service's authority (exit
    // 0) and get some HTTP status; "000" would mean none.
    const ServiceProfile profile = effectiveProfile(service().dataDir());
    const QStringList hosts = zrv::test::clientHosts(profile);
    for (const QString& host : hosts) {
        const ProgramResult result =
            service().curl({"-o", "/dev/null", "-w", "%{http_code}", service().url(host) + "/"});
        EXPECT_EQ(result.exitCode, 0) << host.toStdString() << ": " << result.err.constData();
        EXPECT_NE(result.out, "000") << host.toStdString();
    }
    // A client that does not trust the service's authority refuses it.
    EXPECT_EQ(curl({"-o", "/dev/null", service().url(SetupHost) + Descriptor}).exitCode, 60);
}

TEST_F(ZrvService, TheDescriptorIsSignedWithTheReleaseKeyOfTheProfile)
{
    const QString url = service().url(SetupHost) + Descriptor;
    const QByteArray descriptor = get(service(), url);
    // The headers go to err and the base64 signature text to out.
    const ProgramResult signature = service().curl({"--fail", "-D", "/dev/stderr", url + ".sig"});
    ASSERT_EQ(signature.exitCode, 0);
    EXPECT_TRUE(signature.err.contains("Content-Type: text/plain")) << signature.err.constData();
    // Decoded, the signature is exactly SignatureBytes long.
    EXPECT_EQ(QByteArray::fromBase64(signature.out).size(), ReleaseSigner::SignatureBytes);
    EXPECT_TRUE(signatureHolds(service(), descriptor, signature.out));
    // A trailing newline after the signature text is accepted, but one byte added to the
    // descriptor makes it fail.
    EXPECT_TRUE(signatureHolds(service(), descriptor, signature.out + "\n"));
    EXPECT_FALSE(signatureHolds(service(), descriptor + " ", signature.out));
    // The plain port serves the same bytes under the same signature.
    const QString plain = service().otherUrl(SetupHost) + Descriptor;
    // The plain port must serve the very same bytes.
    EXPECT_EQ(service().curl({plain}).out, descriptor);
    EXPECT_TRUE(signatureHolds(service(), descriptor, service().curl({plain + ".sig"}).out));
    // Files are fetched by the programs' scheme.
    const QRegularExpression location("location=\"([^\"]*)\"");
    // The fixture's scheme is https, so every one of the 112 locations must start with https, the
    // setup host and a port.
    int locations = 0;
    for (const QRegularExpressionMatch& match : location.globalMatch(descriptor)) {
        ++locations;
        EXPECT_TRUE(match.captured(1).startsWith("https://" + SetupHost + ":"))
            << match.captured(1).toStdString();
    }
    EXPECT_EQ(locations, 7 * 2 * 8);
    // The dictionaries carry no signature file.
    EXPECT_EQ(service().status({service().url(SetupHost) +
                                "/app/zorvainside/lang/english/FREE/outlookIntegration.xml.sig"}),
              404);
}

TEST(ZrvServiceProgram, AFlippedByteFailsTheChecksOfTheDescriptorAndItsFiles)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    const QString icon = "/app/zorvainside/files/zilive.ico";
    // --fault flips one bit of the named served file at the given offset; an offset beyond the end
    // changes nothing, so everything must check out.
    const struct
    {
        const char* what;
        QString path;
        qint64 offset;
        bool changed;
    } cases[] = {
        {"the descriptor", Descriptor, 100, true},
        {"its signature", Descriptor + ".sig", 5, true},
        {"a release file", icon, 0, true},
        {"past the end", Descriptor, 100000000, false},
    };
    for (const auto& c : cases) {
        // All cases reuse one data folder, so after the first start each start reuses the same
        // keys and files and differs only in the fault.
        ServiceProcess service({"--fault", c.path + ":flip=" + QString::number(c.offset)}, data);
        ASSERT_TRUE(service.running()) << c.what;
        const QString setup = service.url(SetupHost);
        QByteArray descriptor = get(service, setup + Descriptor);
        QByteArray signature = get(service, setup + Descriptor + ".sig");
        QByteArray file = get(service, setup + icon);
        const QRegularExpression iconDigest("<zilive.ico [^>]*sha256=\"([0-9a-f]{64})\"");
        const QByteArray digest = iconDigest.match(descriptor).captured(1).toLatin1();
        // The served bytes are intact only if the signature verifies the descriptor and the icon's
        // hash matches its listed digest.
        const bool intact =
            signatureHolds(service, descriptor, signature) &&
            QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex() == digest;
        EXPECT_EQ(intact, !c.changed) << c.what;
        // The change is that one bit and nothing else.
        QByteArray& served = c.path == icon ? file : c.path == Descriptor ? descriptor : signature;
        if (c.changed)
            served[c.offset] = char(served.at(c.offset) ^ 0x01);
        EXPECT_TRUE(signatureHolds(service, descriptor, signature)) << c.what;
        EXPECT_EQ(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex(), digest)
            << c.what;
    }
}

TEST(ZrvServiceProgram, KeysAreMadeOnceKeptFromOthersAndReused)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/data";
    // An unreadable file reads as empty.
    const auto read = [&](const char* name) {
        QFile file(data + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray authority;
    QByteArray releaseKey;
    // Both starts use one folder: the first makes the keys and the second must reuse them.
    for (int start = 0; start < 2; ++start) {
        ServiceProcess service({}, data);
        ASSERT_TRUE(service.running()) << service.firstLine().constData();
        EXPECT_EQ(service.caFile(), data + "/ca.pem");
        EXPECT_TRUE(read("ca.pem").startsWith("-----BEGIN CERTIFICATE-----"));
        // The private key files are readable and writable by their owner only (mode 0600).
        for (const char* secret : {"ca-key.pem", "release-key"}) {
            struct stat status = {};
            ASSERT_EQ(::stat(QFile::encodeName(data + "/" + secret).constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0600u) << secret;
        }
        const QByteArray key = effectiveProfile(data).releaseKey();
        EXPECT_EQ(key.size(), ReleaseSigner::PublicKeyBytes);
        // The first start records the authority and the key; the second must give the same.
        if (start == 0) {
            authority = read("ca.pem");
            releaseKey = key;
        }
        EXPECT_EQ(read("ca.pem"), authority) << "start " << start;
        EXPECT_EQ(key, releaseKey) << "start " << start;
        EXPECT_EQ(service.status({service.url(SetupHost) + Descriptor}), 200);
        EXPECT_EQ(service.stop(), 0);
    }
    // Another folder, another authority and key.
    ServiceProcess other;
    ASSERT_TRUE(other.running());
    EXPECT_NE(effectiveProfile(other.dataDir()).releaseKey(), releaseKey);
    QFile otherAuthority(other.caFile());
    ASSERT_TRUE(otherAuthority.open(QIODevice::ReadOnly));
    EXPECT_NE(otherAuthority.readAll(), authority);
}

TEST(ZrvServiceProgram, WithSchemeHttpTheProgramsPortIsPlainAndTheOtherSpeaksTls)
{
    // The main port speaks the chosen scheme, and the second port, announced on the second output
    // line, speaks the other.
    const struct
    {
        const char* scheme;
        const char* other;
    } cases[] = {{"http", "https"}, {"https", "http"}};
    for (const auto& c : cases) {
        ServiceProcess service({"--scheme", c.scheme});
        ASSERT_TRUE(service.running()) << c.scheme;
        EXPECT_EQ(service.scheme(), c.scheme);
        EXPECT_EQ(service.secondLine(), QByteArray("also serving ") + c.other + " on 127.0.0.1:" +
                                            QByteArray::number(service.otherPort()));
        const ServiceProfile profile = effectiveProfile(service.dataDir());
        EXPECT_EQ(profile.port(), service.port());
        EXPECT_EQ(profile.scheme(), c.scheme);
        const QString url = service.url(SetupHost) + Descriptor;
        EXPECT_TRUE(url.startsWith(QString(c.scheme) + "://"));
        // No authority is needed for plain HTTP.
        const ProgramResult plain =
            curl({"--fail",
                  (QString(c.scheme) == "http" ? url : service.otherUrl(SetupHost) + Descriptor)});
        // The free curl trusts no service authority, so the plain URL is chosen per case: the main
        // URL for http and the other one for https; its locations must use the chosen scheme.
        EXPECT_EQ(plain.exitCode, 0) << c.scheme;
        EXPECT_TRUE(plain.out.contains(QByteArray("location=\"") + c.scheme + "://"));
        EXPECT_EQ(service.status({service.otherUrl(SetupHost) + Descriptor}), 200) << c.scheme;
        EXPECT_EQ(service.status({url}), 200) << c.scheme;
    }
    // An ftp scheme is refused with 2.
    EXPECT_EQ(run(ServiceProcess::program(), {"--scheme", "ftp", "--port", "0"}).exitCode, 2);
}
