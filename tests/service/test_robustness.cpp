/*
 * Starts the real service program through ServiceProcess and checks, using curl, that it
 * withstands bad input. Malformed and oversized requests must each get a specific 4xx while the
 * descriptor stays reachable. Hundreds of parallel clients must all be answered. Fault options
 * must affect only the paths they name. Each test ends by stopping the service, and stop() must
 * return 0.
 */
#include "ServiceProcess.h"

#include <gtest/gtest.h>

using namespace zrv::test;

namespace {

// After every case this path serves as the probe that the service still answers 200. It is also a
// fault target.
const QString Descriptor = "/app/zorvainside/oi_setup.xml";

// Gives two arguments per field, so 200 fields become 400 curl arguments, each header named and
// valued by its index.
QStringList manyFields(int count)
{
    QStringList arguments;
    for (int i = 0; i < count; ++i)
        arguments << "-H" << QStringLiteral("X-Field-%1: %1").arg(i);
    return arguments;
}

} // namespace

// Over TLS the gate cannot read the head, so the server's own checks answer there.
class Robustness : public ::testing::TestWithParam<bool>
{
};

TEST_P(Robustness, MalformedRequestsGetA4xxAndTheServiceGoesOn)
{
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    const bool otherScheme = GetParam();
    const auto url = [&](const QString& host) {
        return otherScheme ? service.otherUrl(host) : service.url(host);
    };
    const QString setup = url("mail.zorva.co.uk.localhost");
    const QString webDav = url("webdav.zorva.co.uk.localhost") + "/anna";
    const QByteArray huge(40000, 'x');
    const struct
    {
        const char* what;
        QStringList arguments;
        // Inclusive range for the accepted status. Equal bounds demand one exact code, while the
        // 40000-byte header allows anything from 400 to 499.
        int low;
        int high;
    } cases[] = {
        {"no Host", {"-H", "Host:", setup + Descriptor}, 400, 400},
        {"no Host, HTTP/1.0", {"-0", "-H", "Host:", setup + Descriptor}, 400, 400},
        {"malformed Host", {"-H", "Host: bad host!", setup + Descriptor}, 400, 400},
        {"unknown Host", {"-H", "Host: example.com", setup + Descriptor}, 421, 421},
        {"IP address as Host",
         {"-H", "Host: 127.0.0.1:" + QString::number(service.port()), setup + Descriptor},
         421,
         421},
        {"unknown method", {"-X", "BREW", setup + Descriptor}, 405, 405},
        {"PUT on WebDAV", {"-X", "PUT", webDav}, 405, 405},
        {"GET on WebDAV", {webDav}, 405, 405},
        {"huge header", {"-H", "X-Big: " + huge, setup + Descriptor}, 400, 499},
        {"200 header fields", manyFields(200) << setup + Descriptor, 431, 431},
        {"NUL in the path", {setup + Descriptor + "%00.txt"}, 400, 400},
        {"30 KB query", {setup + Descriptor + "?q=" + QString(30 * 1024, 'q')}, 414, 414},
        {"bad Base64",
         {"-X", "PROPFIND", "-H", "Authorization: Basic !!not*base64", webDav},
         401,
         401},
        {"Base64 without colon",
         {"-X", "PROPFIND", "-H", "Authorization: Basic YW5uYQ==", webDav},
         401,
         401},
        {"empty Basic", {"-X", "PROPFIND", "-H", "Authorization: Basic", webDav}, 401, 401},
        {"garbled Digest",
         {"-X", "PROPFIND", "-H", "Authorization: Digest username=\"anna@zorva.co.uk\", nonce=zz",
          webDav},
         401,
         401},
        {"huge body",
         {"--data-binary", "@-",
          url("secure.mail.zorva.co.uk.localhost") + "/services/signup/step.jsp"},
         413,
         413},
        {"path out of the folder",
         {"--path-as-is", setup + "/app/zorvainside/../../etc/passwd"},
         404,
         404},
        {"encoded path out of the folder",
         {setup + "/app/zorvainside/%2e%2e/%2e%2e/etc/passwd"},
         404,
         404},
    };
    for (const auto& c : cases) {
        // curl discards the body and prints only the status code. Its stdin gets 100000 'a' bytes,
        // which only the "huge body" case reads through --data-binary @-.
        const ProgramResult result =
            run("curl",
                QStringList{"-s", "--max-time", "20", "--cacert", service.caFile(), "-o",
                            "/dev/null", "-w", "%{http_code}"} +
                    c.arguments,
                QByteArray(100000, 'a'));
        // toInt gives 0 when curl got no answer, and 0 fails every lower bound.
        const int code = result.out.toInt();
        EXPECT_GE(code, c.low) << c.what;
        EXPECT_LE(code, c.high) << c.what;
        // Checked after each case, so a case that stopped the service fails the very next probe.
        EXPECT_EQ(service.status({setup + Descriptor}), 200) << "after " << c.what;
    }
    EXPECT_EQ(service.stop(), 0);
}
INSTANTIATE_TEST_SUITE_P(ProgramsAndOtherScheme, Robustness, ::testing::Bool(),
                         [](const auto& info) {
                             // Names the two instances after the scheme used, so failures show
                             // which one ran.
                             return std::string(info.param ? "OtherScheme" : "ProgramsScheme");
                         });

TEST(Robustness, TwoHundredParallelClientsGetTheirAnswers)
{
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    const QStringList urls = {
        service.url("mail.zorva.co.uk.localhost") + Descriptor,
        service.url("mail.zorva.co.uk.localhost") +
            "/app/zorvainside/lang/german/FREE/outlookIntegration.xml",
        service.url("images.zorva.co.uk.localhost") + "/m/comc/zorva/cont/zorvainsideprogress.gif",
        service.url("secure.mail.zorva.nl.localhost") +
            "/services/signup/freestep1.jsp?TARGETCODE=x",
    };
    QStringList arguments = {"-s",
                             "--parallel",
                             "--parallel-immediate",
                             "--parallel-max",
                             "200",
                             "--max-time",
                             "30",
                             "--cacert",
                             service.caFile(),
                             "-w",
                             "%{http_code}\n"};
    // The 200 requests rotate over the four URLs (i % 4), 50 each.
    for (int i = 0; i < 200; ++i)
        arguments << "-o"
                  << "/dev/null" << urls[i % urls.size()];
    const ProgramResult result = run("curl", arguments, {}, 60000);
    // -w prints one code and a newline per transfer, so all 200 transfers must end in "200\n".
    EXPECT_EQ(result.out.count("200\n"), 200) << result.out.constData();

    // And as many account checks at once, each with its own challenge and answer.
    arguments = QStringList{"-s",
                            "--parallel",
                            "--parallel-immediate",
                            "--parallel-max",
                            "100",
                            "--max-time",
                            "30",
                            "--cacert",
                            service.caFile(),
                            "-w",
                            "%{http_code}\n",
                            "-X",
                            "PROPFIND",
                            "--digest",
                            "-u",
                            "anna@zorva.co.uk:anna-free-2004"};
    // Every PROPFIND needs curl's digest round trip: a challenge first, then the answer. 207 is
    // the WebDAV multi-status success.
    for (int i = 0; i < 100; ++i)
        arguments << "-o"
                  << "/dev/null" << service.url("webdav.zorva.co.uk.localhost") + "/anna";
    EXPECT_EQ(run("curl", arguments, {}, 60000).out.count("207\n"), 100);
    EXPECT_EQ(service.stop(), 0);
}

TEST(Robustness, FaultsAreInjectedOnlyWhereAskedFor)
{
    // Each rule is a path, a colon and its options. A fixed status on the descriptor, a cut after
    // 100 bytes on one file, and a 700 ms delay followed by a cut on one image.
    ServiceProcess service({"--fault", Descriptor + ":status=503", "--fault",
                            "/app/zorvainside/files/zilive.ico:cut=100", "--fault",
                            "/m/comc/zorva/cont/zorvainsideprogress.gif:delay=700,cut"});
    ASSERT_TRUE(service.running());
    const QString setup = service.url("mail.zorva.co.uk.localhost");
    EXPECT_EQ(service.status({setup + Descriptor}), 503);
    // A different path on the same host stays unaffected by the descriptor's fault.
    EXPECT_EQ(service.status({setup + "/app/zorvainside/lang/english/FREE/outlookIntegration.xml"}),
              200);

    const ProgramResult cut = service.curl(
        {"-o", "/dev/null", "-w", "%{size_download}", setup + "/app/zorvainside/files/zilive.ico"});
    EXPECT_EQ(cut.exitCode, 18) << "a transfer cut short";
    // The bytes received equal the cut=100 limit.
    EXPECT_EQ(cut.out, "100");

    const ProgramResult slow =
        service.curl({"-o", "/dev/null", "-w", "%{http_code} %{size_download}",
                      service.url("images.zorva.co.uk.localhost") +
                          "/m/comc/zorva/cont/zorvainsideprogress.gif"});
    // The log line confirms the delay was applied.
    EXPECT_TRUE(service.waitForLog("/m/comc/zorva/cont/zorvainsideprogress.gif held for 700 ms"));
    EXPECT_EQ(slow.exitCode, 18);
    // The status line and headers still arrive as 200 before the body is cut.
    EXPECT_TRUE(slow.out.startsWith("200 ")) << slow.out.constData();

    // A server stopped while a delayed answer waits does not wait for the delay:
    // stop() gives it 10 s, the delay is a minute.
    ServiceProcess stalled({"--fault", Descriptor + ":delay=60000"});
    ASSERT_TRUE(stalled.running());
    // Started without waiting, so the request is still held when stop() runs.
    QProcess waiting;
    waiting.start("curl", {"-s", "--max-time", "30", "--cacert", stalled.caFile(),
                           stalled.url("mail.zorva.co.uk.localhost") + Descriptor});
    // Stopping only after the service logs the held request ensures the delay is really pending.
    ASSERT_TRUE(stalled.waitForLog(Descriptor.toUtf8() + " held for 60000 ms"))
        << "the request never came in";
    EXPECT_EQ(stalled.stop(), 0);
    // curl must end well before its 30 s limit, because the stopped service closes the connection.
    EXPECT_TRUE(waiting.waitForFinished(10000));

    // Each spec is malformed in one way: no path and rule, a status below 100, a negative delay,
    // an unknown option, or a path without its leading slash. Each must make the program exit with
    // code 2 and name the fault on stderr.
    for (const char* rules :
         {"no-path-rule", "/x:status=99", "/x:delay=-1", "/x:teapot", "x:status=500"}) {
        const ProgramResult refused =
            run(ServiceProcess::program(),
                {"--port", "0", "--data", service.dataDir(), "--fault", rules});
        EXPECT_EQ(refused.exitCode, 2) << rules;
        EXPECT_TRUE(refused.err.contains("fault")) << rules;
    }
}
