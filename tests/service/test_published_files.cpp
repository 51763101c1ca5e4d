/*
 * Tests the service's publishing pieces. Placeholders fills scheme, host and port tokens from a
 * ServiceProfile. DescriptorDigests writes the SHA-256 of each served file into a setup
 * descriptor's entries. BuiltDescriptor and FileDigests must always match a fresh computation
 * after any change on disk or in the text. PublishedFiles combines these to serve a folder under a
 * URL prefix, and with a ReleaseSigner it also serves a detached signature for each descriptor.
 * Each class is tested alone first, then PublishedFiles end to end on a temporary folder that
 * includes symlinks.
 */
#include "BuiltDescriptor.h"
#include "DescriptorDigests.h"
#include "FileDigests.h"
#include "Placeholders.h"
#include "PublishedFiles.h"
#include "ReleaseSigner.h"
#include "crypto/ReleaseSignature.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zrv::service;
using zrv::ReleaseSignature;
using zrv::ServiceProfile;

namespace {

// Starts from the default profile and changes only the port, so every expected host below ends in
// the port passed here (4321 or 8000).
ServiceProfile profileOnPort(quint16 port)
{
    ServiceProfile profile = ServiceProfile::defaults();
    profile.setPort(port);
    return profile;
}

// Creates missing parent folders first, so callers can write straight into files/ or beta/.
// Truncate lets a shorter write fully replace longer content. An ASSERT in this void helper
// returns only from the helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The file is opened read-write because setFileTime needs an open handle. Pinning the time lets
// the cache tests decide exactly whether the modification time changes.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Lower-case hex, the form the digest classes return and the tests compare against.
QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Only method and path are set; every other request field keeps its default.
HttpRequest get(const QByteArray& path)
{
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    return request;
}

} // namespace

TEST(Placeholders, FillHostsAndPortOfTheProfile)
{
    const ServiceProfile profile = profileOnPort(4321);
    const Placeholders placeholders(profile);
    // Known tokens become the profile's host:port, port or scheme. Unknown names, empty names, an
    // unclosed token and a token wrapped in an extra brace stay exactly as written. {{port:}}
    // still counts as the port, and non-UTF-8 bytes around a token pass through untouched.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://{{setup}}/app/", "http://mail.zorva.co.uk.localhost:4321/app/"},
        {"<zorvade>{{domain:german}}</zorvade>", "<zorvade>zorva.de.localhost:4321</zorvade>"},
        {"{{premium:quilmail}}", "premiummail.quilmail.fr.localhost:4321"},
        {"{{image}} {{port}}", "images.zorva.co.uk.localhost:4321 4321"},
        {"{{scheme}}://{{setup}}/", "https://mail.zorva.co.uk.localhost:4321/"},
        {"{{domain:klingon}} {{nothing}} {{setup", "{{domain:klingon}} {{nothing}} {{setup"},
        {"{{}} {{:}} {{port:}} {{domain:}} {{{port}}}", "{{}} {{:}} 4321 {{domain:}} {{{port}}}"},
        {"caf\xe9 {{port}} \xe9t\xe9", "caf\xe9 4321 \xe9t\xe9"}, // ISO-8859-1 bytes stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeholders.fill(c.in), QByteArray(c.out)) << c.in;
}

TEST(DescriptorDigests, EntriesGetTheDigestOfWhatIsServed)
{
    const QByteArray descriptor = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- kept -->
<setup>
  <english>
    <FREE number="1">
      <zorvaDlls><a.dll location="http://host/files/" version="1"/></zorvaDlls>
      <othersFiles><gone.exe location="http://host/files/" sha256="stale"/></othersFiles>
    </FREE>
  </english>
</setup>
)";
    const QByteArray digest = QCryptographicHash::hash("abc", QCryptographicHash::Sha256).toHex();
    // The callback gets an entry's full URL, its location followed by the element name. Only a.dll
    // gets a digest here, so gone.exe gets none.
    const QByteArray out = DescriptorDigests::apply(descriptor, [&](const QString& url) {
        return url == "http://host/files/a.dll" ? std::optional<QByteArray>(digest) : std::nullopt;
    });
    // The new sha256 attribute goes after the existing attributes, which keep their order.
    EXPECT_TRUE(
        out.contains("<a.dll location=\"http://host/files/\" version=\"1\" sha256=\"" + digest))
        << out.constData();
    // An entry without a digest loses its old sha256 attribute instead of keeping the stale value.
    EXPECT_FALSE(out.contains("stale"));
    // Comments, indentation and line breaks of the input survive the rewrite.
    EXPECT_TRUE(out.contains("<!-- kept -->"));
    EXPECT_TRUE(out.contains("    <FREE number=\"1\">\n"));

    // Text that does not parse comes back byte for byte, whatever the callback would answer.
    const QByteArray broken = "<setup><english></setup>";
    EXPECT_EQ(DescriptorDigests::apply(broken, [](const QString&) { return std::nullopt; }),
              broken);
}

TEST(BuiltDescriptor, IsBuiltAgainWhenItsTextOrADigestChanges)
{
    const QByteArray text =
        "<setup><english><FREE><files><a.dll location=\"http://{{setup}}/\"/>"
        "<b.dll location=\"http://{{setup}}/\"/></files></FREE></english></setup>";
    const QString host = "http://mail.zorva.co.uk.localhost:8000/";
    // The keys are the URLs the filled text yields: {{setup}} on port 8000 becomes this host.
    QHash<QString, std::optional<QByteArray>> digests = {{host + "a.dll", "aa"},
                                                         {host + "b.dll", "bb"}};
    // QHash::value gives a default, empty optional for an unknown key, so c.dll in the last case
    // has no digest.
    const DescriptorDigests::Digest digest = [&](const QString& url) { return digests.value(url); };
    const struct
    {
        const char* change;
        std::function<QByteArray()> apply; // gives the text of the next request
    } cases[] = {
        {"nothing", [&] { return text; }},
        {"a digest",
         [&] {
             digests[host + "b.dll"] = "cc";
             return text;
         }},
        {"a file gone",
         [&] {
             digests[host + "a.dll"] = std::nullopt;
             return text;
         }},
        {"the text", [&] { return QByteArray(text).replace("a.dll", "c.dll"); }},
    };
    const ServiceProfile profile = profileOnPort(8000);
    const Placeholders placeholders(profile);
    BuiltDescriptor built(placeholders);
    for (const auto& c : cases) {
        const QByteArray next = c.apply();
        // The expectation is recomputed from scratch each time, so a build that kept an earlier
        // result would differ from it.
        const QByteArray fresh = DescriptorDigests::apply(placeholders.fill(next), digest);
        // Ensures each case still leaves one digest (b.dll), so equality is not met trivially by a
        // descriptor without any.
        ASSERT_TRUE(fresh.contains("sha256")) << c.change;
        EXPECT_EQ(built.build(next, digest), fresh) << c.change;
        // A second identical call must give the same bytes as the first.
        EXPECT_EQ(built.build(next, digest), fresh) << c.change;
    }
}

TEST(FileDigests, AFileIsHashedOnceUntilItChangesOnDisk)
{
    // An hour back keeps every time set below well in the past, so the file is not treated as just
    // written and may be cached.
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Each case changes the file in one way. One case gives a later time. One gives new content
    // with size and time restored to the original. One gives a new size under the old time. One
    // puts a different file with the same size and time in its place.
    const struct
    {
        const char* change;
        std::function<void(const QString& path)> apply;
        QByteArray content;
    } cases[] = {
        {"same size, later time",
         [&](const QString& path) {
             writeFile(path, "bbbb");
             setModified(path, past.addSecs(1));
         },
         "bbbb"},
        {"same size, time put back",
         [&](const QString& path) {
             writeFile(path, "bbbb");
             setModified(path, past);
         },
         "bbbb"},
        {"other size, time put back",
         [&](const QString& path) {
             writeFile(path, "bbbbb");
             setModified(path, past);
         },
         "bbbbb"},
        {"replaced by another file",
         [&](const QString& path) {
             writeFile(path + ".new", "bbbb");
             setModified(path + ".new", past);
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(path + ".new", path));
         },
         "bbbb"},
    };
    // A fresh folder, file and cache per case keeps the cases independent.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/file.bin";
        writeFile(path, "aaaa");
        setModified(path, past);
        FileDigests digests;
        int loads = 0;
        // Counts every read of the file. A file that cannot be opened gives nullopt.
        const auto load = [&]() -> std::optional<QByteArray> {
            ++loads;
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt;
        };
        EXPECT_EQ(digests.digest(path, load), sha256("aaaa")) << c.change;
        EXPECT_EQ(digests.digest(path, load), sha256("aaaa")) << c.change;
        // Two lookups of an unchanged, old file read it only once.
        EXPECT_EQ(loads, 1) << c.change;
        c.apply(path);
        // After the change, the digest is of the new content, and exactly one more read happened
        // (loads goes from 1 to 2).
        EXPECT_EQ(digests.digest(path, load), sha256(c.content)) << c.change;
        EXPECT_EQ(loads, 2) << c.change;
    }
}

TEST(FileDigests, AFileJustWrittenIsHashedEveryTime)
{
    // Two writes in one clock tick leave the same times, so a fresh file is never kept.
    QTemporaryDir dir;
    const QString path = dir.path() + "/file.bin";
    // No setModified here, so the file keeps the current time from the write.
    writeFile(path, "aaaa");
    FileDigests digests;
    int loads = 0;
    const auto load = [&]() -> std::optional<QByteArray> {
        ++loads;
        return QByteArray("aaaa");
    };
    digests.digest(path, load);
    digests.digest(path, load);
    // Neither lookup is served from the cache: two calls, two loads.
    EXPECT_EQ(loads, 2);
    // A missing file gives nullopt without calling load, so loads stays at 2.
    EXPECT_EQ(digests.digest(dir.path() + "/missing", load), std::nullopt);
    EXPECT_EQ(loads, 2);
}

TEST(PublishedFiles, ServesFreshContentAndNothingOutsideItsFolder)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/setup";
    // The descriptor's only entry points x.bin at the files folder below the prefix, so its digest
    // is looked up for that served URL.
    writeFile(root + "/oi_setup.xml", "<setup><english><FREE><zorvaDlls><x.bin "
                                      "location=\"http://{{setup}}/app/zorvainside/files/\"/>"
                                      "</zorvaDlls></FREE></english></setup>");
    // The {{port}} token inside the binary file must come back unfilled.
    writeFile(root + "/files/x.bin", "one {{port}}");
    writeFile(root + "/page.html", "<p>{{setup}}</p>");
    writeFile(dir.path() + "/secret.txt", "secret");
    // link.txt sits inside the root but points outside it. alias.html points at a file inside the
    // root.
    ASSERT_EQ(::symlink(qPrintable(dir.path() + "/secret.txt"), qPrintable(root + "/link.txt")), 0);
    ASSERT_EQ(::symlink(qPrintable(root + "/page.html"), qPrintable(root + "/files/alias.html")),
              0);

    const ServiceProfile profile = profileOnPort(8000);
    const Placeholders placeholders(profile);
    // No signer is given, so this instance serves files only.
    const PublishedFiles files(root, "/app/zorvainside/", profile.setupBaseUrl(), placeholders);

    // Binary files are served as stored, text files with the hosts filled in.
    EXPECT_EQ(files.serve(get("/app/zorvainside/files/x.bin")).body, "one {{port}}");
    const HttpResponse page = files.serve(get("/app/zorvainside/page.html"));
    EXPECT_EQ(page.body, "<p>mail.zorva.co.uk.localhost:8000</p>");
    // The HTML response names UTF-8 as its charset.
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    // A link that stays inside the folder is followed.
    EXPECT_EQ(files.serve(get("/app/zorvainside/files/alias.html")).body, page.body);

    const auto digestOf = [&](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    // The digest in the descriptor is of the bytes as stored, placeholder unfilled, matching what
    // the file request returns.
    EXPECT_TRUE(
        files.serve(get("/app/zorvainside/oi_setup.xml")).body.contains(digestOf("one {{port}}")));
    // The file is rewritten moments later with no time change, and both the descriptor digest and
    // the file body must show it at once.
    writeFile(root + "/files/x.bin", "two");
    EXPECT_TRUE(files.serve(get("/app/zorvainside/oi_setup.xml")).body.contains(digestOf("two")));
    EXPECT_EQ(files.serve(get("/app/zorvainside/files/x.bin")).body, "two");

    // Each of these gets the same 404: dot-dot escapes, a link leading out, a doubled slash, a
    // folder, the prefix itself, a path outside the prefix and a missing file.
    for (const char* path :
         {"/app/zorvainside/../secret.txt", "/app/zorvainside/files/../../secret.txt",
          "/app/zorvainside/link.txt", "/app/zorvainside//etc/passwd", "/app/zorvainside/files",
          "/app/zorvainside/", "/secret.txt", "/app/zorvainside/missing.xml"})
        EXPECT_EQ(files.serve(get(path)).status, 404) << path;
    // Any method other than GET on an existing file gets 405 rather than 404.
    HttpRequest post = get("/app/zorvainside/page.html");
    post.method = "POST";
    EXPECT_EQ(files.serve(post).status, 405);
}

TEST(PublishedFiles, EveryDescriptorIsSignedAsItIsServedAtThatMoment)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/setup";
    const QByteArray descriptor = "<setup><english><FREE><zorvaDlls><x.bin "
                                  "location=\"{{scheme}}://{{setup}}/app/zorvainside/files/\"/>"
                                  "</zorvaDlls></FREE></english></setup>";
    writeFile(root + "/oi_setup.xml", descriptor);
    // A descriptor in a subfolder gets its own signature too.
    writeFile(root + "/beta/oi_setup.xml", "<setup note=\"{{setup}}\"/>");
    writeFile(root + "/files/x.bin", "one");
    writeFile(root + "/page.html", "<p/>");
    QString error;
    // On failure, generate gives nullopt and fills error.
    const std::optional<ReleaseSigner> signer = ReleaseSigner::generate(&error);
    ASSERT_TRUE(signer) << error.toStdString();
    const ServiceProfile profile = profileOnPort(8000);
    const Placeholders placeholders(profile);
    const PublishedFiles files(root, "/app/zorvainside/", profile.setupBaseUrl(), placeholders,
                               &*signer);
    // A signature is served at the descriptor's path plus ".sig", as text/plain with status 200.
    const auto signatureOf = [&](const char* path) {
        const HttpResponse response = files.serve(get(QByteArray(path) + ".sig"));
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_TRUE(response.contentType.startsWith("text/plain")) << path;
        return response.body;
    };
    // Each signature must verify against the descriptor body served at that moment.
    for (const char* path : {"/app/zorvainside/oi_setup.xml", "/app/zorvainside/beta/oi_setup.xml"})
        EXPECT_TRUE(ReleaseSignature::verify(signer->publicKey(), files.serve(get(path)).body,
                                             signatureOf(path)))
            << path;

    // A changed release file changes the descriptor's digest, and so its signature.
    const QByteArray before = files.serve(get("/app/zorvainside/oi_setup.xml")).body;
    const QByteArray signedBefore = signatureOf("/app/zorvainside/oi_setup.xml");
    writeFile(root + "/files/x.bin", "two");
    const QByteArray after = files.serve(get("/app/zorvainside/oi_setup.xml")).body;
    ASSERT_NE(after, before);
    // The filled {{scheme}} comes out as https for this profile.
    EXPECT_TRUE(after.contains("https://mail.zorva.co.uk.localhost:8000/app/zorvainside/files/"));
    // The old signature no longer matches the rewritten descriptor; only a freshly served one
    // does.
    EXPECT_FALSE(ReleaseSignature::verify(signer->publicKey(), after, signedBefore));
    EXPECT_TRUE(ReleaseSignature::verify(signer->publicKey(), after,
                                         signatureOf("/app/zorvainside/oi_setup.xml")));

    // Only existing descriptors have signatures. An HTML page, a binary file, a missing descriptor
    // and a bare ".sig" all get 404.
    for (const char* path : {"/app/zorvainside/page.html.sig", "/app/zorvainside/files/x.bin.sig",
                             "/app/zorvainside/missing/oi_setup.xml.sig", "/app/zorvainside/.sig"})
        EXPECT_EQ(files.serve(get(path)).status, 404) << path;
    const PublishedFiles withoutSigner(root, "/app/zorvainside/", profile.setupBaseUrl(),
                                       placeholders);
    // Without a signer, even an existing descriptor has no signature to serve.
    EXPECT_EQ(withoutSigner.serve(get("/app/zorvainside/oi_setup.xml.sig")).status, 404);
}
