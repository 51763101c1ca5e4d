#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

namespace zrv {

// Limits every transfer of the process obeys, so that no request waits forever.
struct HttpTimeouts
{
    std::chrono::milliseconds connect{15000};
    // A transfer that moves less than one byte per second for this long is abandoned.
    std::chrono::seconds stall{30};
    // A server that keeps sending, however slowly, still meets a deadline: the allowance
    // plus the time the transfer's bytes take at the floor rate. The bytes are those
    // sent and those the response declares; without a declared length, those received
    // so far, so that such a body must keep the floor rate as it goes. The cap bounds
    // every transfer, whatever length it declares or however long its body runs.
    std::chrono::milliseconds allowance{60000};
    qint64 floorBytesPerSecond = 4096;
    std::chrono::milliseconds cap{std::chrono::minutes(30)};
};

// The synchronous HTTP request object ("Microsoft.XMLHTTP"): one request at a time,
// answered credentials for Basic and Digest challenges, redirects followed, http and
// https only. A transfer that cannot complete (host unknown, connection refused,
// time-out, deadline passed, cut-short body, body longer than its Content-Length)
// makes send() throw ComError and leaves status() 0. An https server is trusted only
// when its certificate chain and host name verify against the host's store and the
// roots added to the machine (TrustedRoots); else the ComError is SecureChannelError.
// Every URL fetched by GET with a 2xx answer, and every download, is recorded in the
// machine's URL cache index as a normal entry (no copy of the content is kept).
class HttpRequest
{
public:
    // The platform's ERROR_INTERNET_SECURE_CHANNEL_ERROR, as an HRESULT.
    static constexpr std::int32_t SecureChannelError = std::int32_t(0x80072F7Du);

    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Any method token (GET, POST, PROPFIND, ...). Only synchronous requests exist:
    // async = true throws ComError. user and password answer the server's challenge
    // and never reach a trace.
    void open(const QString& method, const QString& url, bool async = false,
              const QString& user = {}, const QString& password = {});
    // Sent in the order set; a header set twice is sent twice. Throws ComError for a
    // name or value holding a line break, or before open().
    void setRequestHeader(const QString& name, const QString& value);
    // A QByteArray body is sent as it is; any other value as its UTF-8 text; an invalid
    // QVariant sends no body. Blocks until the response has arrived.
    void send(const QVariant& body = QVariant());

    int status() const;         // 0 before a response arrived
    QString statusText() const; // the reason phrase of the status line
    // Case-insensitive; several headers of one name are joined by ", ". Empty when absent.
    QString getResponseHeader(const QString& name) const;
    // Each header of that name on its own, in the order received.
    QStringList getResponseHeaders(const QString& name) const;
    // "Name: value\r\n" for every header of the final response.
    QString getAllResponseHeaders() const;
    // Decoded by the Content-Type charset, else a byte-order mark, else the XML
    // declaration's encoding for an XML body, else UTF-8.
    QString responseText() const;
    QByteArray responseBody() const;

    // What a download must show before it counts as whole.
    enum class Completeness {
        // Its end marked by a length, chunks or the protocol's frames: a body that only
        // the connection closing ended may be cut short, and is refused.
        Marked,
        // Any body; the caller proves it whole by other means (a digest).
        CheckedByCaller,
    };
    // Downloads url to target: written to a temporary file beside it and renamed into
    // place only when the transfer completed with a 2xx status and the completeness
    // asked for. On failure the old file stays untouched, no temporary file is left,
    // and the reason goes to the trace and to *failure when given.
    static bool downloadToFile(const QString& url, const std::filesystem::path& target,
                               Completeness completeness = Completeness::Marked,
                               QString* failure = nullptr);

    static HttpTimeouts timeouts();
    static void setTimeouts(const HttpTimeouts& timeouts);

    // For tests: the n-th transfer from now (1 = the next one) fails as a broken
    // connection would; 0 disarms.
    static void failTransferAfter(int n);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zrv
