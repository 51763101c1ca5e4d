// bench-update: checkUpdate on remote and local release descriptors of 1,000, 10,000
// and 50,000 file entries, beside a plain libxml2 parse of the same two documents.
// The remote copy comes from a server on 127.0.0.1, the local one from the
// installation folder of a machine in a temporary folder. Last line: "ratio: X", the
// time of checkUpdate over the time of the parse, at 10,000 entries.

#include "platform/Machine.h"
#include "platform/RegistryStore.h"
#include "tests/support/LocalHttpServer.h"
#include "update/VersionEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

const int Sizes[] = {1000, 10000, 50000};
constexpr int RatioSize = 10000;
const char* const Sections[] = {"zorvaDlls", "winDlls", "languageFile", "othersFiles", "scripts"};
const QString AppPath = QStringLiteral("C:\\Program Files\\Zorva\\");

// Entries spread over the five sections. The local copy lacks every 50th entry and
// holds an older version of every 20th, so that the check has something to report.
QByteArray descriptor(int entries, bool local, const QString& filesUrl)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<setup><english><FREE number=\"";
    text += local ? "12" : "13";
    text += "\" description=\"Bench release\" major=\"0\" date=\"03/09/2004\" time=\"10:00\" "
            "emailAuthor=\"bench@zorva.test\" language=\"english\" type=\"update\">\n";
    const QByteArray location = filesUrl.toUtf8();
    for (int s = 0; s < 5; ++s) {
        text += QByteArray("<") + Sections[s] + ">\n";
        for (int i = s; i < entries; i += 5) {
            if (local && i % 50 == 49)
                continue;
            const QByteArray version = (local && i % 20 == 3) ? "1.0.0.0" : "1.0.0." + QByteArray::number(i);
            text += "<file" + QByteArray::number(i) + ".dll version=\"" + version + "\" location=\"" + location
                    + "\" destination=\"[APP_PATH]\" description=\"File " + QByteArray::number(i)
                    + "\" date=\"03/09/2004\" time=\"10:00\" major=\"" + QByteArray::number(i % 2) + "\"/>\n";
        }
        text += QByteArray("</") + Sections[s] + ">\n";
    }
    return text + "</FREE></english></setup>\n";
}

bool writeFile(const std::filesystem::path& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The best of up to three runs, in milliseconds; a run longer than two seconds is not repeated.
double bestTime(const std::function<void()>& work)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = run == 0 ? ms : std::min(best, ms);
        if (ms > 2000)
            break;
    }
    return best;
}

// From memory: the platform's loader refuses to open files for libxml2 by name.
void parseWithLibxml2(const QByteArray& text)
{
    xmlDocPtr document = xmlReadMemory(text.constData(), static_cast<int>(text.size()), "oi_setup.xml",
                                       nullptr, XML_PARSE_NONET);
    if (!document)
        std::fprintf(stderr, "bench-update: libxml2 cannot parse a descriptor\n");
    xmlFreeDoc(document);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench-update: no temporary folder\n");
        return 1;
    }
    const std::filesystem::path root = std::filesystem::path(folder.path().toStdString());
    zrv::Machine::create(root / "machine");
    zrv::Machine::setCurrentRoot(root / "machine");
    zrv::Machine& machine = zrv::Machine::current();
    const std::filesystem::path installation = machine.mapPath(AppPath);
    std::filesystem::create_directories(installation);
    machine.registry().createKeyAndSetValue(zrv::HKEY_CURRENT_USER, QStringLiteral("Software\\Zorva"),
                                            zrv::RegValue::string(QStringLiteral("Path"), AppPath));

    zrv::test::LocalHttpServer server;
    const std::filesystem::path remoteFile = root / "remote.xml";
    server.route(QStringLiteral("/oi_setup.xml"), [&remoteFile](const zrv::test::HttpExchange&) {
        QFile file(QString::fromStdString(remoteFile.string()));
        return zrv::test::HttpReply::text(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                                          "text/xml");
    });

    double ratio = 0;
    for (const int entries : Sizes) {
        const QByteArray remote = descriptor(entries, false, server.url(QStringLiteral("files/")));
        const QByteArray local = descriptor(entries, true, server.url(QStringLiteral("files/")));
        if (!writeFile(remoteFile, remote) || !writeFile(installation / "oi_setup.xml", local)) {
            std::fprintf(stderr, "bench-update: cannot write the descriptors\n");
            return 1;
        }
        zrv::VersionEngine engine;
        qsizetype reported = 0;
        const double check = bestTime([&] {
            reported = engine.checkUpdate(server.baseUrl(), QStringLiteral("FREE"), QStringLiteral("english"))
                           .count(QStringLiteral("\r\n"));
        });
        const double parse = bestTime([&] {
            parseWithLibxml2(remote);
            parseWithLibxml2(local);
        });
        std::printf("%6d entries: checkUpdate %9.1f ms (%lld files reported), libxml2 parse of both %8.1f ms, "
                    "ratio %.2f\n",
                    entries, check, static_cast<long long>(reported), parse, check / parse);
        if (entries == RatioSize)
            ratio = check / parse;
    }
    std::printf("ratio: %.2f\n", ratio);
    return 0;
}
