// bench-update [check] [pass] [unregistered] [https]: the update engine's cost beside the
// work it cannot avoid; each row named on the command line (all when none is), its
// ratio printed last.
//  - check: checkUpdate on remote and local release descriptors of 1,000, 10,000 and
//    50,000 file entries, beside a bare libxml2 parse of the same two documents, in
//    elapsed time and in processor time of the calling thread (the server's work not
//    counted); "check ratio: X (in processor time Y)" (10,000 entries).
//  - pass: updateMe installing 500 and 2,000 new small files, each handed to the
//    registration tool, beside libcurl fetching the same files to disk with one handle,
//    in elapsed time, and beside its floor: libcurl writing each file as the engine must,
//    plus as many bare process starts; "pass ratio: X" (2,000 files, beside libcurl).
//  - unregistered: the same pass where no registration tool can be started, beside
//    libcurl writing each file as the engine must (synced and renamed into place): the
//    engine's own cost; "unregistered pass ratio: X".
//  - https: both passes over HTTPS, where libcurl verifies the server as the engine
//    does; "https pass ratio: X", and with pass "https over plain: X".
// With no row named, "pass ratio: X" is the last line.
// The setup servers run on 127.0.0.1; the machine lives in a temporary folder and
// trusts the HTTPS server's authority. The registration tool is /bin/true, so that the
// figures are the engine's own and not the tool's start-up.

#include "BenchServer.h"
#include "VersionEngine.h"
#include "com/ComPtr.h"
#include "com/QObjectDispatch.h"
#include "machine/Machine.h"
#include "net/TrustedRoots.h"
#include "registry/RegistryStore.h"
#include "widgets/QtWindowSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <functional>
#include <libxml/parser.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

const int CheckSizes[] = {1000, 10000, 50000};
constexpr int CheckRatioSize = 10000;
const int PassSizes[] = {500, 2000};
constexpr int PassRatioSize = 2000;
constexpr qsizetype FileBytes = 4096;
const char* const Sections[] = {"zorvaDlls", "winDlls", "languageFile", "othersFiles", "scripts"};
const QString AppPath = QStringLiteral("C:\\Program Files\\Zorva\\");
const QString Free = QStringLiteral("FREE");
const QString English = QStringLiteral("english");

// What a caller's progress bar answers; the bench only needs the calls to succeed.
class SilentProgressBar : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void init(int) {}
    Q_INVOKABLE void NextStep() {}
    Q_INVOKABLE void Reset() {}
};

QByteArray fileName(int i)
{
    return "file" + QByteArray::number(i) + ".dll";
}

// Entries spread over the five sections. A local copy lacks every 50th entry and holds
// an older version of every 20th, so that a check has something to report; a local
// copy of 0 entries is a release with empty sections.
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
            const QByteArray version =
                (local && i % 20 == 3) ? "1.0.0.0" : "1.0.0." + QByteArray::number(i);
            text += "<" + fileName(i) + " version=\"" + version + "\" location=\"" + location +
                    "\" destination=\"[APP_PATH]\" description=\"File " + QByteArray::number(i) +
                    "\" date=\"03/09/2004\" time=\"10:00\" major=\"" + QByteArray::number(i % 2) +
                    "\"/>\n";
        }
        text += QByteArray("</") + Sections[s] + ">\n";
    }
    return text + "</FREE></english></setup>\n";
}

bool writeFile(const fs::path& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The cost of a piece of work: elapsed time, and the processor time of this thread
// (which the machine's other programs change far less than the elapsed time).
struct Cost
{
    double elapsed = 0;
    double processor = 0;
};

Cost cost(const std::function<void()>& work)
{
    const double start = threadCpuMilliseconds();
    const double elapsed = milliseconds(work);
    return {elapsed, threadCpuMilliseconds() - start};
}

// The best of up to seven runs; a run longer than two seconds is not repeated.
Cost bestCost(const std::function<void()>& work)
{
    Cost best;
    for (int run = 0; run < 7; ++run) {
        const Cost next = cost(work);
        best = run == 0 ? next
                        : Cost{std::min(best.elapsed, next.elapsed),
                               std::min(best.processor, next.processor)};
        if (next.elapsed > 2000)
            break;
    }
    return best;
}

// From memory: the platform's loader refuses to open files for libxml2 by name.
void parseWithLibxml2(const QByteArray& text)
{
    xmlDocPtr document = xmlReadMemory(text.constData(), static_cast<int>(text.size()),
                                       "oi_setup.xml", nullptr, XML_PARSE_NONET);
    if (!document)
        std::fprintf(stderr, "bench-update: libxml2 cannot parse a descriptor\n");
    xmlFreeDoc(document);
}

// The registration tool's starts at their barest: /bin/true, spawned and waited for.
void startBareProcesses(int count)
{
    char program[] = "/bin/true";
    char* const arguments[] = {program, nullptr};
    for (int i = 0; i < count; ++i) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, arguments, environ) == 0)
            waitpid(pid, nullptr, 0);
    }
}

size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, 1, size * count, static_cast<FILE*>(file));
}

// How the files reach the disk: as curl -o writes them, or as the engine does (beside
// the target, synced, renamed into place, so that no crash leaves half a file).
enum class Writing { Plain, Durable };

// libcurl at its best: one handle that keeps whatever connection the server leaves open,
// each body straight to a file. Over HTTPS it verifies the server against the host's store
// and the bench's authority, as the engine does against the machine's roots.
bool fetchWithCurl(const zrv::bench::BenchServer& server, int files, const fs::path& folder,
                   Writing writing)
{
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    QByteArray authority = server.authorityPem();
    curl_blob authorityBlob{authority.data(), static_cast<size_t>(authority.size()),
                            CURL_BLOB_NOCOPY};
    if (!authority.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &authorityBlob);
    bool complete = true;
    for (int i = 0; i < files; ++i) {
        const fs::path target = folder / fileName(i).toStdString();
        const fs::path written =
            writing == Writing::Plain ? target : folder / ("." + target.filename().string());
        FILE* file = std::fopen(written.c_str(), "wb");
        const QByteArray url =
            server.url(QStringLiteral("files/") + QString::fromLatin1(fileName(i))).toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        complete = file && curl_easy_perform(curl) == CURLE_OK && complete;
        if (!file)
            continue;
        if (writing == Writing::Durable)
            complete = std::fflush(file) == 0 && fdatasync(fileno(file)) == 0 && complete;
        std::fclose(file);
        if (writing == Writing::Durable)
            complete = std::rename(written.c_str(), target.c_str()) == 0 && complete;
    }
    curl_easy_cleanup(curl);
    return complete;
}

struct Bench
{
    zrv::bench::BenchServer& server;
    fs::path installation;

    QString location() const { return server.url({}); }
    QString filesUrl() const { return server.url(QStringLiteral("files/")); }
    bool publish(const QByteArray& remote, const QByteArray& local)
    {
        server.put("/oi_setup.xml", remote);
        return writeFile(installation / "oi_setup.xml", local);
    }

    // Elapsed and processor time of checkUpdate over those of the bare parse.
    std::pair<double, double> checkRatios();
    double updateTime(int files, const zrv::ComPtr<zrv::IDispatch>& pgrbar);
    double curlTime(int files, const fs::path& folder, Writing writing);
    // Which passes to time: with each file handed to the registration tool, and without.
    struct Passes
    {
        bool registered = true;
        bool unregistered = true;
    };
    // The 2,000-file ratio of each pass timed; 0 for a pass not timed.
    struct PassRatios
    {
        double registered = 0;
        double unregistered = 0;
    };
    // over follows each row's size: empty over plain HTTP.
    PassRatios passRatios(const fs::path& scratch, const char* over, Passes passes);
};

std::pair<double, double> Bench::checkRatios()
{
    std::pair<double, double> ratios;
    for (const int entries : CheckSizes) {
        const QByteArray remote = descriptor(entries, false, filesUrl());
        const QByteArray local = descriptor(entries, true, filesUrl());
        if (!publish(remote, local))
            return {};
        zrv::VersionEngine engine;
        qsizetype reported = 0;
        const Cost check = bestCost([&] {
            reported = engine.checkUpdate(location(), Free, English).count(QStringLiteral("\r\n"));
        });
        const Cost parse = bestCost([&] {
            parseWithLibxml2(remote);
            parseWithLibxml2(local);
        });
        std::printf("%6d entries: checkUpdate %9.1f ms (%lld files reported), libxml2 parse of "
                    "both %8.1f ms, "
                    "ratio %.2f; in processor time %.1f ms and %.1f ms, ratio %.2f\n",
                    entries, check.elapsed, static_cast<long long>(reported), parse.elapsed,
                    check.elapsed / parse.elapsed, check.processor, parse.processor,
                    check.processor / parse.processor);
        if (entries == CheckRatioSize)
            ratios = {check.elapsed / parse.elapsed, check.processor / parse.processor};
    }
    return ratios;
}

double Bench::updateTime(int files, const zrv::ComPtr<zrv::IDispatch>& pgrbar)
{
    std::error_code ignored;
    for (const auto& item : fs::directory_iterator(installation))
        fs::remove(item.path(), ignored);
    if (!publish(descriptor(files, false, filesUrl()), descriptor(0, true, filesUrl())))
        return 0;
    zrv::VersionEngine engine;
    const double ms = milliseconds([&] { engine.updateMe(Free, location(), pgrbar, English); });
    const auto installed =
        std::count_if(fs::directory_iterator(installation), fs::directory_iterator{},
                      [](const auto& item) { return item.path().extension() == ".dll"; });
    if (installed != files)
        std::fprintf(stderr, "bench-update: %lld of %d files installed\n",
                     static_cast<long long>(installed), files);
    return ms;
}

double Bench::curlTime(int files, const fs::path& folder, Writing writing)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    bool fetched = false;
    const double ms =
        milliseconds([&] { fetched = fetchWithCurl(server, files, folder, writing); });
    if (!fetched)
        std::fprintf(stderr, "bench-update: libcurl did not fetch every file\n");
    return ms;
}

Bench::PassRatios Bench::passRatios(const fs::path& scratch, const char* over, Passes passes)
{
    const QByteArray content(FileBytes, 'z');
    for (int i = 0; i < PassSizes[std::size(PassSizes) - 1]; ++i)
        server.put("/files/" + fileName(i), content);
    SilentProgressBar bar;
    const zrv::ComPtr<zrv::IDispatch> pgrbar = zrv::QObjectDispatch::wrap(&bar);
    const QByteArray tools = qgetenv("ZRV_TOOLS_DIR");
    PassRatios ratios;
    for (const int files : PassSizes) {
        if (passes.registered) {
            const double pass = updateTime(files, pgrbar);
            const double curl = curlTime(files, scratch / "curl", Writing::Plain);
            std::printf("%6d files%s: updateMe %9.1f ms, libcurl %8.1f ms, ratio %.2f\n", files,
                        over, pass, curl, pass / curl);
            // What no pass can do without: each file written durably, and a process
            // started for each.
            const double durableCurl = curlTime(files, scratch / "curl", Writing::Durable);
            const double starts = milliseconds([&] { startBareProcesses(files); });
            std::printf("              floor: libcurl writing as the engine does %8.1f ms + %d "
                        "bare process starts %8.1f ms; updateMe beside it %.2f\n",
                        durableCurl, files, starts, pass / (durableCurl + starts));
            if (files == PassRatioSize)
                ratios.registered = pass / curl;
        }
        if (passes.unregistered) {
            // The same pass where no registration tool can be started: the engine's own cost.
            qputenv("ZRV_TOOLS_DIR", QByteArray::fromStdString((scratch / "no-tools").string()));
            const double ownPass = updateTime(files, pgrbar);
            qputenv("ZRV_TOOLS_DIR", tools);
            const double durableCurl = curlTime(files, scratch / "curl", Writing::Durable);
            std::printf("%6d files%s: updateMe starting no registration tool %9.1f ms, libcurl "
                        "writing as the engine does %8.1f ms, ratio %.2f\n",
                        files, over, ownPass, durableCurl, ownPass / durableCurl);
            if (files == PassRatioSize)
                ratios.unregistered = ownPass / durableCurl;
        }
    }
    return ratios;
}

// The rows asked for on the command line; none named means all.
struct Rows
{
    bool check = true;
    bool pass = true;
    bool unregistered = true;
    bool https = true;
    bool valid = true;

    static Rows parse(const QStringList& names)
    {
        if (names.isEmpty())
            return {};
        const QStringList known{QStringLiteral("check"), QStringLiteral("pass"),
                                QStringLiteral("unregistered"), QStringLiteral("https")};
        Rows rows{names.contains(known[0]), names.contains(known[1]), names.contains(known[2]),
                  names.contains(known[3])};
        for (const QString& name : names)
            rows.valid = rows.valid && known.contains(name);
        return rows;
    }
};

// A tools folder whose regsvr32 does nothing.
bool standInRegistration(const fs::path& tools)
{
    std::error_code error;
    fs::create_directories(tools, error);
    fs::create_symlink("/bin/true", tools / "regsvr32", error);
    qputenv("ZRV_TOOLS_DIR", QByteArray::fromStdString(tools.string()));
    return !error;
}

} // namespace

int main(int argc, char* argv[])
{
    // The engine's information window needs a widget application; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    zrv::installQtWindowSystem();
    const Rows rows = Rows::parse(application.arguments().mid(1));
    if (!rows.valid) {
        std::fprintf(stderr, "usage: bench-update [check] [pass] [unregistered] [https]\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench-update: no temporary folder\n");
        return 1;
    }
    const fs::path root = fs::path(folder.path().toStdString());
    if (!standInRegistration(root / "tools")) {
        std::fprintf(stderr, "bench-update: no stand-in for the registration tool\n");
        return 1;
    }
    zrv::Machine::create(root / "machine");
    zrv::Machine::setCurrentRoot(root / "machine");
    zrv::Machine& machine = zrv::Machine::current();
    zrv::bench::BenchServer plainServer;
    zrv::bench::BenchServer secureServer(zrv::bench::BenchServer::Scheme::Https);
    Bench bench{plainServer, machine.mapPath(AppPath)};
    Bench secure{secureServer, bench.installation};
    fs::create_directories(bench.installation);
    // As a user adds a root to a Windows machine; the engine reads it at every request.
    zrv::TrustedRoots::add(machine, secureServer.authorityPem());
    machine.registry().createKeyAndSetValue(zrv::HKEY_CURRENT_USER,
                                            QStringLiteral("Software\\Zorva"),
                                            zrv::RegValue::string(QStringLiteral("Path"), AppPath));

    // The check first, on a fresh heap. The memory of its largest descriptors goes back
    // to the system before the pass.
    std::pair<double, double> check;
    if (rows.check)
        check = bench.checkRatios();
    malloc_trim(0);
    const Bench::PassRatios pass = bench.passRatios(root, "", {rows.pass, rows.unregistered});
    const Bench::PassRatios securePass =
        rows.https ? secure.passRatios(root, " over https", {}) : Bench::PassRatios{};
    if ((rows.check && check.first == 0) || (rows.pass && pass.registered == 0) ||
        (rows.unregistered && pass.unregistered == 0) ||
        (rows.https && securePass.registered == 0)) {
        std::fprintf(stderr, "bench-update: cannot write the descriptors\n");
        return 1;
    }
    if (rows.https) {
        std::printf("https pass ratio: %.2f\n", securePass.registered);
        if (rows.pass)
            std::printf("https over plain: %.2f\n", securePass.registered / pass.registered);
    }
    if (rows.check)
        std::printf("check ratio: %.2f (in processor time %.2f)\n", check.first, check.second);
    if (rows.unregistered)
        std::printf("unregistered pass ratio: %.2f\n", pass.unregistered);
    if (rows.pass)
        std::printf("pass ratio: %.2f\n", pass.registered);
    return 0;
}

#include "main.moc"
