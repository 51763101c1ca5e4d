/*
 * Gives scripts an XMLHTTP-style request object over detail::runTransfer. open checks and stores
 * the method, URL and credentials. setRequestHeader adds headers, and send runs one synchronous
 * transfer, collecting the whole body in memory. The status, header and response getters read what
 * the last send stored. downloadToFile streams a GET straight into a drive file that is committed
 * only when the status is 2xx and the body is known to be whole. Every refusal is thrown as a
 * ComError with the source kSource.
 */
#include "net/HttpRequest.h"

#include "com/ComError.h"
#include "com/ComTypes.h"
#include "machine/Debug.h"
#include "machine/Machine.h"
#include "machine/MachineDrive.h"
#include "machine/TextDecoding.h"
#include "net/HttpTransfer.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <memory>
#include <system_error>

namespace zrv {
namespace {

const QString kSource = QStringLiteral("Microsoft.XMLHTTP");

[[noreturn]] void fail(HRESULT number, const QString& description)
{
    throw ComError(number, kSource, description);
}

bool isToken(const QString& text)
{
    // Header-token characters only; an empty text, blanks or separators such as ":" or "(" fail.
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    return token.match(text).hasMatch();
}

// The standard methods in any letter case are sent in capitals, others as given.
QByteArray normalizedMethod(const QString& method)
{
    static const QStringList standard = {QStringLiteral("DELETE"), QStringLiteral("GET"),
                                         QStringLiteral("HEAD"),   QStringLiteral("OPTIONS"),
                                         QStringLiteral("POST"),   QStringLiteral("PUT")};
    // Example: "get" is sent as "GET", while "patch" stays "patch".
    const QString upper = method.toUpper();
    return (standard.contains(upper) ? upper : method).toLatin1();
}

// Why a write of the file just failed: the system's reason (a full disk) where Qt only
// knows that it failed.
QString notWritten(const QSaveFile& file)
{
    // errno is read first, before errorString or anything else can change it; callers set it to
    // zero just before the write, so a nonzero value belongs to this failure.
    const int error = errno;
    const QString reason = error != 0
                               ? QString::fromStdString(std::generic_category().message(error))
                               : file.errorString();
    return QStringLiteral("%1 could not be written: %2").arg(file.fileName(), reason);
}

} // namespace

struct HttpRequest::Impl
{
    // Set by open and never cleared, so send may run again with the same request.
    bool opened = false;
    detail::HttpTransferRequest request;
    detail::HttpTransferResponse response;
    QByteArray body;
};

HttpRequest::HttpRequest() : d(std::make_unique<Impl>()) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::open(const QString& method, const QString& url, bool async, const QString& user,
                       const QString& password)
{
    if (async)
        fail(E_INVALIDARG, QStringLiteral("Only synchronous requests are supported."));
    if (!isToken(method))
        fail(E_INVALIDARG, QStringLiteral("'%1' is not a valid request method.").arg(method));
    if (url.trimmed().isEmpty())
        fail(E_INVALIDARG, QStringLiteral("The request needs a URL."));
    // A new open starts from no headers and no body, so nothing from an earlier request is sent
    // again.
    d->request = {normalizedMethod(method), url.trimmed(), {}, {}, user, password};
    d->response = {};
    d->body.clear();
    d->opened = true;
}

void HttpRequest::setRequestHeader(const QString& name, const QString& value)
{
    if (!d->opened)
        fail(E_FAIL, QStringLiteral("open must be called before setRequestHeader."));
    if (!isToken(name))
        fail(E_INVALIDARG, QStringLiteral("'%1' is not a valid header name.").arg(name));
    // A CR, LF or NUL would let the value end its header line, so the value is refused.
    if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(0)))
        fail(E_INVALIDARG,
             QStringLiteral("The value of header '%1' holds a line break.").arg(name));
    // Appended, so setting the same name twice adds a second entry instead of replacing the first.
    d->request.headers.append({name.toLatin1(), value.toUtf8()});
}

void HttpRequest::send(const QVariant& body)
{
    if (!d->opened)
        fail(E_FAIL, QStringLiteral("open must be called before send."));
    // Byte arrays go out unchanged, any other valid variant as UTF-8 text, and an invalid variant
    // as an empty body.
    if (body.typeId() == QMetaType::QByteArray)
        d->request.body = body.toByteArray();
    else
        d->request.body = body.isValid() ? body.toString().toUtf8() : QByteArray();
    // Cleared before the transfer, so if runTransfer throws, the getters show an empty response,
    // not the one before.
    d->response = {};
    d->body.clear();
    QByteArray received;
    detail::HttpTransferResponse response =
        detail::runTransfer(d->request, [&received](const char* data, size_t size) {
            received.append(data, static_cast<qsizetype>(size));
            // Returning true asks the transfer to go on with the next block.
            return true;
        });
    d->response = std::move(response);
    d->body = std::move(received);
}

int HttpRequest::status() const
{
    return d->response.status;
}

QString HttpRequest::statusText() const
{
    return d->response.statusText;
}

QString HttpRequest::getResponseHeader(const QString& name) const
{
    // Several headers of that name are joined with ", "; with none the result is empty.
    return getResponseHeaders(name).join(QStringLiteral(", "));
}

QStringList HttpRequest::getResponseHeaders(const QString& name) const
{
    QStringList values;
    for (const auto& [key, value] : d->response.headers) {
        // Header names match without regard to case.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QString HttpRequest::getAllResponseHeaders() const
{
    QString all;
    for (const auto& [key, value] : d->response.headers)
        all += key + QStringLiteral(": ") + value + QStringLiteral("\r\n");
    return all;
}

QString HttpRequest::responseText() const
{
    // Only the first Content-Type header chooses the charset.
    return decodeText(d->body,
                      getResponseHeaders(QStringLiteral("Content-Type")).value(0).toLatin1());
}

QByteArray HttpRequest::responseBody() const
{
    return d->body;
}

bool HttpRequest::downloadToFile(const QString& url, const std::filesystem::path& target,
                                 Completeness completeness, QString* failure)
{
    // Traces and failure texts show the URL without its user info, so credentials stay out of
    // them.
    const QString shownUrl = detail::withoutUserInfo(url);
    const auto failed = [&](const QString& reason) {
        trace(QStringLiteral("download %1: %2").arg(shownUrl, reason));
        if (failure)
            *failure = reason;
        return false;
    };
    // Written beside the target and renamed only on commit; without a commit the
    // temporary file goes.
    std::unique_ptr<DriveFile> written;
    try {
        // Both steps throw ComError for a target that cannot be written, which becomes a false
        // result here.
        Machine::requireWritableOnCurrent(target);
        written = std::make_unique<DriveFile>(target);
    } catch (const ComError& e) {
        return failed(e.description());
    }
    DriveFile& file = *written;
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    QString writeFailure;
    try {
        const auto response = detail::runTransfer(
            {"GET", url, {}, {}, {}, {}}, [&file, &writeFailure](const char* data, size_t size) {
                errno = 0;
                if (file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size))
                    return true;
                writeFailure = notWritten(file);
                // Returning false stops the transfer; the catch below then reports writeFailure
                // instead of the transfer's own error.
                return false;
            });
        // Any status outside 200 to 299 fails, and the file is never committed.
        if (response.status / 100 != 2)
            return failed(QStringLiteral("status %1").arg(response.status));
        // Example: a body with no length and no chunks is accepted with other completeness values
        // but refused under Marked.
        if (completeness == Completeness::Marked && !response.bodyEndMarked)
            return failed(QStringLiteral("the server gave neither the length nor chunks, so a body "
                                         "cut short cannot be told from a whole one"));
    } catch (const ComError& e) {
        // A body that the file could not take (a full disk) is no failure of the transfer.
        return failed(writeFailure.isEmpty() ? e.description() : writeFailure);
    }
    // The commit takes a flush that fails for want of room as a success, with the file
    // left short: the flush of our own tells.
    errno = 0;
    if (!file.flush() || !file.commit())
        return failed(notWritten(file));
    return true;
}

HttpTimeouts HttpRequest::timeouts()
{
    // These three functions only forward to the detail transfer settings.
    return detail::transferTimeouts();
}

void HttpRequest::setTimeouts(const HttpTimeouts& timeouts)
{
    detail::setTransferTimeouts(timeouts);
}

void HttpRequest::failTransferAfter(int n)
{
    detail::failTransferAfter(n);
}

} // namespace zrv
