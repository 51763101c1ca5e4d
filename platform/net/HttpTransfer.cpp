#include "net/HttpTransfer.h"

#include "com/ComError.h"
#include "com/ComTypes.h"
#include "machine/Debug.h"
#include "machine/LazyLibrary.h"
#include "machine/Machine.h"
#include "net/CurlApi.h"
#include "net/TransferScope.h"
#include "net/TransferWait.h"
#include "net/UrlCache.h"

#include <QElapsedTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

namespace zrv::detail {
namespace {

const QString kSource = QStringLiteral("Microsoft.XMLHTTP");

// The platform's Internet errors, as HRESULTs, for the failures a caller may meet.
constexpr HRESULT kTimeout = hresult(0x80072EE2u);                       // 12002
constexpr HRESULT kInvalidUrl = hresult(0x80072EE5u);                    // 12005
constexpr HRESULT kUnrecognizedScheme = hresult(0x80072EE6u);            // 12006
constexpr HRESULT kNameNotResolved = hresult(0x80072EE7u);               // 12007
constexpr HRESULT kCancelled = hresult(0x80072EF1u);                     // 12017
constexpr HRESULT kCannotConnect = hresult(0x80072EFDu);                 // 12029
constexpr HRESULT kConnectionAborted = hresult(0x80072EFEu);             // 12030
constexpr HRESULT kInvalidServerResponse = hresult(0x80072F78u);         // 12152
constexpr HRESULT kRedirectFailed = hresult(0x80072F7Cu);                // 12156
constexpr HRESULT kSecureChannelError = HttpRequest::SecureChannelError; // 12157

HRESULT numberFor(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return kTimeout;
    case CURLE_URL_MALFORMAT:
        return kInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kCannotConnect;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_WRITE_ERROR:
        return kConnectionAborted;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return kInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return kRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return kSecureChannelError;
    default:
        return E_FAIL;
    }
}

std::mutex g_settingsMutex;
HttpTimeouts g_timeouts;
std::atomic<int> g_failCountdown{0};

// True when this transfer is the one a test asked to fail.
bool takeInjectedFailure()
{
    int left = g_failCountdown.load();
    while (left > 0 && !g_failCountdown.compare_exchange_weak(left, left - 1)) {
    }
    return left == 1;
}

// libcurl, loaded and initialised for the process's first transfer.
void startCurl()
{
    try {
        const CurlApi& curl = libcurl();
        static std::once_flag once;
        std::call_once(once, [&curl] { curl.global_init(CURL_GLOBAL_DEFAULT); });
    } catch (const LibraryUnavailable& e) {
        throw ComError(E_FAIL, kSource,
                       QStringLiteral("The HTTP client cannot start: %1")
                           .arg(QString::fromLocal8Bit(e.what())));
    }
}

// The loopback host never goes through a proxy, whatever the environment says.
QByteArray noProxyList()
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

bool hasChunkedBody(const HttpTransferResponse& response)
{
    for (const auto& [name, value] : response.headers) {
        if (name.compare(QLatin1String("Transfer-Encoding"), Qt::CaseInsensitive) == 0 &&
            value.contains(QLatin1String("chunked"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

struct Exchange
{
    const HttpBodySink& sink;
    CURL* curl;
    HttpTransferResponse response;
    bool injectedFailure = false;
    // Of the response being received: the length its Content-Length declares (-1 for
    // none), and the bytes of its body as they came off the connection.
    qint64 declaredLength = -1;
    qint64 bytesIn = 0;
    // Set when one of our own limits ended the transfer.
    HRESULT stopNumber = S_OK;
    QString stopReason{};

    void stop(HRESULT number, const QString& reason)
    {
        if (!stopReason.isEmpty())
            return;
        stopNumber = number;
        stopReason = reason;
    }
};

// Several lengths, in one header or in more, leave the shortest as the promise: a body
// longer than any of them is refused.
qint64 shorterDeclared(qint64 declared, const QString& value)
{
    for (const QString& part : value.split(u',')) {
        bool ok = false;
        const qint64 length = part.trimmed().toLongLong(&ok);
        if (ok && length >= 0)
            declared = declared < 0 ? length : std::min(declared, length);
    }
    return declared;
}

// The body's bytes as they travelled, before any content decoding; curl resets its
// count for each response of a redirect or challenge.
qint64 bodyBytesCounted(CURL* curl)
{
    curl_off_t counted = 0;
    libcurl().easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &counted);
    return counted;
}

// curl stops reading an HTTP/1 body at its Content-Length and drops whatever came
// with it beyond, so there the bytes are counted off the connection itself. Chunks
// and HTTP/2 frames carry their own ends (and curl reads past a Content-Length
// beside chunks), so there curl's own count tells.
bool longerThanDeclared(const Exchange& exchange)
{
    if (exchange.declaredLength < 0)
        return false;
    long version = 0;
    libcurl().easy_getinfo(exchange.curl, CURLINFO_HTTP_VERSION, &version);
    const bool framed = hasChunkedBody(exchange.response) || version >= CURL_HTTP_VERSION_2_0;
    const qint64 bytes =
        std::max(bodyBytesCounted(exchange.curl), framed ? qint64(0) : exchange.bytesIn);
    return bytes > exchange.declaredLength;
}

void refuseIfLongerThanDeclared(Exchange& exchange)
{
    if (longerThanDeclared(exchange))
        exchange.stop(
            kInvalidServerResponse,
            QStringLiteral("its body is longer than the %1 bytes its Content-Length declares")
                .arg(exchange.declaredLength));
}

size_t onHeader(char* data, size_t size, size_t count, void* userData)
{
    auto* exchange = static_cast<Exchange*>(userData);
    const QString line = QString::fromLatin1(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith(QLatin1String("HTTP/"))) {
        // Each response of a redirect or challenge starts over.
        exchange->response.headers.clear();
        exchange->response.statusText = line.section(u' ', 2);
        exchange->declaredLength = -1;
        exchange->bytesIn = 0;
    } else if (const qsizetype colon = line.indexOf(u':'); colon > 0) {
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        exchange->response.headers.append({name, value});
        if (name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0)
            exchange->declaredLength = shorterDeclared(exchange->declaredLength, value);
    }
    return size * count;
}

// Sees the body's bytes as they arrive, before curl trims them to the Content-Length.
int onDebug(CURL*, curl_infotype type, char*, size_t size, void* userData)
{
    if (type == CURLINFO_DATA_IN)
        static_cast<Exchange*>(userData)->bytesIn += static_cast<qint64>(size);
    return 0;
}

size_t onBody(char* data, size_t size, size_t count, void* userData)
{
    auto* exchange = static_cast<Exchange*>(userData);
    refuseIfLongerThanDeclared(*exchange);
    if (!exchange->stopReason.isEmpty() || exchange->injectedFailure ||
        !exchange->sink(data, size * count))
        return 0; // libcurl ends the transfer with CURLE_WRITE_ERROR
    return size * count;
}

// How long a transfer may take as a whole (see HttpTimeouts).
class Deadline
{
public:
    Deadline(const HttpTimeouts& limits, qint64 bytesSent)
        : m_limits(limits), m_bytesSent(bytesSent)
    {
        m_clock.start();
    }

    // Why the transfer is over its time; empty while it is within it.
    QString passed(qint64 declared, qint64 received) const
    {
        const qint64 bytes = m_bytesSent + (declared >= 0 ? declared : received);
        const double rate = static_cast<double>(std::max<qint64>(m_limits.floorBytesPerSecond, 1));
        const double budgetMs =
            std::min(static_cast<double>(m_limits.cap.count()),
                     static_cast<double>(m_limits.allowance.count()) + 1000.0 * bytes / rate);
        if (static_cast<double>(m_clock.elapsed()) <= budgetMs)
            return {};
        const QString took = QStringLiteral("it took longer than %1 s for %2 bytes")
                                 .arg(QString::number(budgetMs / 1000.0, 'f',
                                                      std::fmod(budgetMs, 1000.0) == 0 ? 0 : 1))
                                 .arg(bytes);
        return declared >= 0 ? took : took + QStringLiteral(" (the response declared no length)");
    }

private:
    HttpTimeouts m_limits;
    qint64 m_bytesSent;
    QElapsedTimer m_clock;
};

struct CurlDeleter
{
    void operator()(CURL* curl) const { libcurl().easy_cleanup(curl); }
};
struct ListDeleter
{
    void operator()(curl_slist* list) const { libcurl().slist_free_all(list); }
};

struct MultiDeleter
{
    void operator()(CURLM* multi) const { libcurl().multi_cleanup(multi); }
};

// One handle per thread, run by one multi handle per thread: the multi handle's
// connection cache keeps the connection to a server open from one request to the next
// (no new connection, and no new server thread, per file of a release).
CURL* threadHandle()
{
    thread_local std::unique_ptr<CURL, CurlDeleter> handle(libcurl().easy_init());
    return handle.get();
}
CURLM* threadMulti()
{
    thread_local std::unique_ptr<CURLM, MultiDeleter> multi(libcurl().multi_init());
    return multi.get();
}

// How often the thread's wait hook runs while the network keeps it waiting.
constexpr int WaitSliceMs = 40;

// Whether the thread's handle is in use by a transfer, which a request made from the
// wait hook must leave alone.
thread_local bool running = false;

// Runs the transfer to its end, calling the wait hook between slices of waiting; ends
// it early once withinLimits says no, or the hook stops it (cancelled is told first).
CURLcode performWaiting(CURL* curl, const std::function<bool()>& withinLimits,
                        const std::function<void()>& cancelled)
{
    CURLM* multi = threadMulti();
    if (!multi || libcurl().multi_add_handle(multi, curl) != CURLM_OK)
        throw ComError(E_OUTOFMEMORY, kSource, QStringLiteral("The HTTP client cannot start."));
    running = true;
    struct Detach
    {
        CURLM* multi;
        CURL* curl;
        bool& running;
        ~Detach()
        {
            libcurl().multi_remove_handle(multi, curl);
            running = false;
        }
    } detach{multi, curl, running};

    int active = 1;
    auto lastHook = std::chrono::steady_clock::now();
    while (true) {
        if (libcurl().multi_perform(multi, &active) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (active == 0)
            break;
        if (!withinLimits())
            return CURLE_ABORTED_BY_CALLBACK;
        libcurl().multi_poll(multi, nullptr, 0, WaitSliceMs, nullptr);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastHook >= std::chrono::milliseconds(WaitSliceMs)) {
            if (!runTransferWaitHook()) {
                cancelled();
                return CURLE_ABORTED_BY_CALLBACK;
            }
            lastHook = std::chrono::steady_clock::now();
        }
    }
    int left = 0;
    while (CURLMsg* message = libcurl().multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            return message->data.result;
    }
    return CURLE_FAILED_INIT;
}

// Clears a transfer's settings, which point at its own buffers, and keeps the connections.
struct ResetAfterTransfer
{
    CURL* curl;
    ~ResetAfterTransfer() { libcurl().easy_reset(curl); }
};

// Whether the body's end was marked, so that a connection closed early shows as a
// failure: a length, chunks, the frames of HTTP/2 and later, or no body at all.
bool bodyEndMarked(CURL* curl, const HttpTransferRequest& request,
                   const HttpTransferResponse& response)
{
    curl_off_t length = -1;
    libcurl().easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    long version = 0;
    libcurl().easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
    return length >= 0 || hasChunkedBody(response) || version >= CURL_HTTP_VERSION_2_0 ||
           request.method == "HEAD" || response.status == 204 || response.status == 304;
}

void setMethod(CURL* curl, const HttpTransferRequest& request)
{
    if (request.method == "GET" && request.body.isEmpty()) {
        libcurl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (request.method == "HEAD") {
        libcurl().easy_setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    if (request.method != "POST")
        libcurl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (request.method == "POST" || !request.body.isEmpty()) {
        libcurl().easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        libcurl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(request.body.size()));
    }
}

std::unique_ptr<curl_slist, ListDeleter> headerList(const HttpTransferRequest& request)
{
    curl_slist* list = nullptr;
    bool expectSet = false;
    for (const auto& [name, value] : request.headers) {
        expectSet = expectSet || name.compare("Expect", Qt::CaseInsensitive) == 0;
        // "Name;" is libcurl's way to send a header with an empty value.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        list = libcurl().slist_append(list, line.constData());
    }
    if (!expectSet)
        list = libcurl().slist_append(list, "Expect:"); // no 100-continue round trip
    return std::unique_ptr<curl_slist, ListDeleter>(list);
}

void recordInCache(const QString& url)
{
    try {
        UrlCache::of(Machine::current())
            ->record({withoutUserInfo(url), {}, UrlCacheType::Normal, {}});
    } catch (const std::exception& e) {
        trace(QStringLiteral("URL cache: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

QString withoutUserInfo(const QString& url)
{
    const QUrl parsed(url);
    if (parsed.userInfo().isEmpty())
        return url;
    return parsed.adjusted(QUrl::RemoveUserInfo).toString();
}

HttpTransferResponse runTransfer(const HttpTransferRequest& request, const HttpBodySink& sink)
{
    if (running)
        throw ComError(E_FAIL, kSource,
                       QStringLiteral("Another request of this thread is still running."));
    startCurl();
    const HttpTimeouts limits = transferTimeouts();
    CURL* c = threadHandle();
    if (!c)
        throw ComError(E_OUTOFMEMORY, kSource, QStringLiteral("The HTTP client cannot start."));
    Exchange exchange{sink, c, {}, takeInjectedFailure()};
    const Deadline deadline(limits, request.body.size());
    char errorText[CURL_ERROR_SIZE] = {};
    // Blanks and non-ASCII letters in the URL are sent percent-encoded, as browsers do.
    const QUrl parsed(request.url);
    const QByteArray url = parsed.isValid() ? parsed.toEncoded() : request.url.toUtf8();
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray noProxy = noProxyList();
    const auto headers = headerList(request);
    // Beside the host's store, which libcurl reads itself.
    QByteArray roots = TransferScope::machineRoots();
    curl_blob rootsBlob{roots.data(), static_cast<size_t>(roots.size()), CURL_BLOB_NOCOPY};
    const ResetAfterTransfer reset{c}; // declared last: runs before the buffers go
    libcurl().easy_setopt(c, CURLOPT_URL, url.constData());
    libcurl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    libcurl().easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    libcurl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    libcurl().easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    libcurl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    libcurl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    libcurl().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    libcurl().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
    libcurl().easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    libcurl().easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; Zorva Inside)");
    libcurl().easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData());
    // Peer and host name are verified (libcurl's default, never turned off).
    if (!roots.isEmpty())
        libcurl().easy_setopt(c, CURLOPT_CAINFO_BLOB, &rootsBlob);
    libcurl().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    libcurl().easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    libcurl().easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    libcurl().easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
    libcurl().easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    libcurl().easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    libcurl().easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    libcurl().easy_setopt(c, CURLOPT_DEBUGDATA, &exchange);
    libcurl().easy_setopt(c, CURLOPT_VERBOSE, 1L); // feeds onDebug only
    // Credentials (given, or in the URL) answer whichever challenge the server makes.
    libcurl().easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    if (!request.user.isEmpty() || !request.password.isEmpty()) {
        libcurl().easy_setopt(c, CURLOPT_USERNAME, user.constData());
        libcurl().easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    setMethod(c, request);

    const QString shownUrl = withoutUserInfo(request.url);
    CURLcode rc = performWaiting(
        c,
        [&] {
            if (const QString passed =
                    deadline.passed(exchange.declaredLength, bodyBytesCounted(c));
                !passed.isEmpty())
                exchange.stop(kTimeout, passed);
            return exchange.stopReason.isEmpty();
        },
        [&] { exchange.stop(kCancelled, QStringLiteral("it was cancelled")); });
    if (rc == CURLE_OK)
        refuseIfLongerThanDeclared(exchange); // its last bytes may have come with no write
    if (rc == CURLE_OK && exchange.injectedFailure)
        rc = CURLE_RECV_ERROR;
    if (rc != CURLE_OK || !exchange.stopReason.isEmpty()) {
        const bool stopped = !exchange.stopReason.isEmpty();
        QString reason =
            stopped ? exchange.stopReason
            : exchange.injectedFailure
                ? QStringLiteral("the connection was broken (injected failure)")
                : QString::fromUtf8(*errorText ? errorText : libcurl().easy_strerror(rc));
        if (!stopped && numberFor(rc) == kSecureChannelError)
            reason = QStringLiteral("no trusted connection to %1: %2").arg(parsed.host(), reason);
        trace(QStringLiteral("HTTP %1 %2 failed: %3")
                  .arg(QString::fromLatin1(request.method), shownUrl, reason));
        throw ComError(stopped ? exchange.stopNumber : numberFor(rc), kSource,
                       QStringLiteral("The request to %1 failed: %2").arg(shownUrl, reason));
    }
    long status = 0;
    libcurl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = static_cast<int>(status);
    exchange.response.bodyEndMarked = bodyEndMarked(c, request, exchange.response);
    trace(QStringLiteral("HTTP %1 %2 -> %3")
              .arg(QString::fromLatin1(request.method), shownUrl)
              .arg(status));
    if (request.method == "GET" && status / 100 == 2)
        recordInCache(request.url);
    return exchange.response;
}

HttpTimeouts transferTimeouts()
{
    std::lock_guard lock(g_settingsMutex);
    return g_timeouts;
}

void setTransferTimeouts(const HttpTimeouts& timeouts)
{
    std::lock_guard lock(g_settingsMutex);
    g_timeouts = timeouts;
}

void failTransferAfter(int n)
{
    g_failCountdown = n < 0 ? 0 : n;
}

} // namespace zrv::detail
