// bench-service: the reference service's request rate on one keep-alive connection.
// The zrv-service program runs on 127.0.0.1 in a temporary data folder; one libcurl
// easy handle, which keeps whatever connection the service leaves open, times
//  - N requests of a static file of about 7 KB (an English dictionary),
//  - N requests of the release descriptor, which the service builds per request,
//  - N requests of the descriptor's signature,
//  - N requests of the same 7 KB, then of the same descriptor bytes, from the bench
//    server: the service's listener with a handler that only hands over bytes held in
//    memory, which shows what the listener, TLS and the client allow any handler,
// over HTTPS, then over plain HTTP. Each figure is the median of several rounds;
// each row also says how many connections the client opened in its last round.
// The last line, "descriptor ratio: R", is the descriptor rate divided by the static
// file rate over HTTPS, the scheme the programs use.
//
// usage: bench-service [REQUESTS [ROUNDS]]; ZRV_SERVICE_PROGRAM names another build of
// the program to time, for comparing two side by side.

#include "BenchServer.h"
#include "ServiceProfile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const StaticPath = "/app/zorvainside/lang/english/FREE/outlookIntegration.xml";
const char* const DescriptorPath = "/app/zorvainside/oi_setup.xml";
const char* const SignaturePath = "/app/zorvainside/oi_setup.xml.sig";

// The zrv-service program, with a data folder of its own; stopped when destroyed.
class Service
{
public:
    Service()
    {
        if (!m_temp.isValid())
            throw std::runtime_error("no temporary folder");
        m_process.setStandardErrorFile(m_temp.filePath(QStringLiteral("requests.log")));
        m_process.start(qEnvironmentVariable("ZRV_SERVICE_PROGRAM", ZRV_SERVICE_PROGRAM),
                        {"--port", "0", "--scheme", "https", "--data", dataDir()});
        QByteArray lines;
        QElapsedTimer clock;
        clock.start();
        while (lines.count('\n') < 2 && clock.elapsed() < 20000 &&
               m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            lines += m_process.readAllStandardOutput();
        }
        // "listening on 127.0.0.1:PORT" (HTTPS), "also serving http on 127.0.0.1:PORT"
        const QList<QByteArray> words = lines.split('\n');
        if (words.size() < 3)
            throw std::runtime_error("zrv-service did not start: " + lines.toStdString());
        m_httpsPort = words.at(0).mid(words.at(0).lastIndexOf(':') + 1).toUShort();
        m_httpPort = words.at(1).mid(words.at(1).lastIndexOf(':') + 1).toUShort();
        QString error;
        const std::optional<zrv::ServiceProfile> profile =
            zrv::ServiceProfile::load(dataDir() + QStringLiteral("/effective-profile.ini"), &error);
        if (!profile)
            throw std::runtime_error(error.toStdString());
        m_setupHost = profile->setupHost().toLatin1();
    }
    ~Service()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    QString dataDir() const { return m_temp.filePath(QStringLiteral("data")); }
    QByteArray authorityPem() const
    {
        QFile file(dataDir() + QStringLiteral("/ca.pem"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    qint64 processId() const { return m_process.processId(); }
    QByteArray url(bool tls, const char* path) const
    {
        return (tls ? "https://" : "http://") + m_setupHost + ':' +
               QByteArray::number(tls ? m_httpsPort : m_httpPort) + path;
    }
    // host:port:address for both ports, so that the client sends the setup host's name.
    QList<QByteArray> resolves() const
    {
        return {m_setupHost + ':' + QByteArray::number(m_httpsPort) + ":127.0.0.1",
                m_setupHost + ':' + QByteArray::number(m_httpPort) + ":127.0.0.1"};
    }

private:
    QTemporaryDir m_temp;
    QProcess m_process;
    quint16 m_httpsPort = 0;
    quint16 m_httpPort = 0;
    QByteArray m_setupHost;
};

size_t keep(char* data, size_t size, size_t count, void* received)
{
    static_cast<QByteArray*>(received)->append(data, qsizetype(size * count));
    return size * count;
}

// One easy handle for every request, as a client that keeps its connection would.
class Client
{
public:
    // `resolves`: host:port:address entries; `authorityPem`: the authority to trust.
    Client(const QList<QByteArray>& resolves, const QByteArray& authorityPem)
        : m_curl(curl_easy_init()), m_authority(authorityPem)
    {
        for (const QByteArray& entry : resolves)
            m_resolve = curl_slist_append(m_resolve, entry.constData());
        curl_easy_setopt(m_curl, CURLOPT_RESOLVE, m_resolve);
        curl_blob authority{m_authority.data(), size_t(m_authority.size()), CURL_BLOB_COPY};
        curl_easy_setopt(m_curl, CURLOPT_CAINFO_BLOB, &authority);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_last);
    }
    ~Client()
    {
        curl_easy_cleanup(m_curl);
        curl_slist_free_all(m_resolve);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Fetches the URL `count` times; the requests a second, and the connections opened.
    // The last answer's body stays in last().
    std::pair<double, long> rate(const QByteArray& url, int count)
    {
        m_last.clear();
        curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
        long connections = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            m_last.clear();
            long status = 0;
            long opened = 0;
            const CURLcode result = curl_easy_perform(m_curl);
            curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
            curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &opened);
            if (result != CURLE_OK || status != 200 || m_last.isEmpty())
                throw std::runtime_error(url.toStdString() + ": " + curl_easy_strerror(result) +
                                         ", status " + std::to_string(status));
            connections += opened;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return {count / elapsed.count(), connections};
    }

    const QByteArray& last() const { return m_last; }

private:
    CURL* m_curl;
    curl_slist* m_resolve = nullptr;
    QByteArray m_authority;
    QByteArray m_last;
};

struct Figure
{
    std::vector<double> rates;
    long connections = 0;

    double median() const
    {
        std::vector<double> sorted = rates;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
};

struct Figures
{
    Figure file;
    Figure descriptor;
    Figure signature;
    Figure listenerFile;
    Figure listenerDescriptor;
};

void add(Figure& figure, std::pair<double, long> measured)
{
    figure.rates.push_back(measured.first);
    figure.connections = measured.second;
}

// Rounds of the four, the service's on one connection, the bench server's on another.
Figures measure(const Service& service, bool tls, int requests, int rounds)
{
    Client client(service.resolves(), service.authorityPem());
    using Scheme = zrv::bench::BenchServer::Scheme;
    zrv::bench::BenchServer server(tls ? Scheme::Https : Scheme::Http);
    // The first request of the descriptor digests every file.
    for (const char* path : {DescriptorPath, StaticPath}) {
        client.rate(service.url(tls, path), 5);
        server.put(path, client.last());
    }
    const auto serverUrl = [&server](const char* path) {
        return server.url(QString::fromLatin1(path).mid(1)).toLatin1();
    };
    Client serverClient({}, server.authorityPem());
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        add(figures.file, client.rate(service.url(tls, StaticPath), requests));
        add(figures.descriptor, client.rate(service.url(tls, DescriptorPath), requests));
        add(figures.signature, client.rate(service.url(tls, SignaturePath), requests));
        add(figures.listenerFile, serverClient.rate(serverUrl(StaticPath), requests));
        add(figures.listenerDescriptor, serverClient.rate(serverUrl(DescriptorPath), requests));
    }
    return figures;
}

void print(const char* scheme, const Figures& figures, int requests, int rounds)
{
    std::printf("over %s (median of %d rounds of %d requests; new connections in the last):\n",
                scheme, rounds, requests);
    std::printf("  static file (7 KB): %.0f requests a second on one connection (%ld)\n",
                figures.file.median(), figures.file.connections);
    std::printf("  descriptor: %.0f requests a second (%ld)\n", figures.descriptor.median(),
                figures.descriptor.connections);
    std::printf("  descriptor signature: %.0f requests a second (%ld)\n",
                figures.signature.median(), figures.signature.connections);
    std::printf("  listener alone, the same 7 KB from memory: %.0f requests a second (%ld)\n",
                figures.listenerFile.median(), figures.listenerFile.connections);
    std::printf("  listener alone, the same descriptor from memory: %.0f requests a second (%ld)\n",
                figures.listenerDescriptor.median(), figures.listenerDescriptor.connections);
    std::printf("  %s listener ratio: %.2f\n", scheme,
                figures.listenerDescriptor.median() / figures.listenerFile.median());
    std::printf("  %s descriptor ratio: %.2f\n", scheme,
                figures.descriptor.median() / figures.file.median());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    try {
        Service service;
        std::printf("zrv-service: process %lld\n", service.processId());
        std::fflush(stdout);
        // Digests of files changed within the last second are not kept, and the new data
        // folder's files were written just now.
        QThread::msleep(1100);
        const Figures https = measure(service, true, requests, rounds);
        print("https", https, requests, rounds);
        const Figures http = measure(service, false, requests, rounds);
        print("http", http, requests, rounds);
        std::printf("descriptor ratio: %.2f (https)\n",
                    https.descriptor.median() / https.file.median());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-service: %s\n", error.what());
        curl_global_cleanup();
        return 1;
    }
    curl_global_cleanup();
    return 0;
}
