#pragma once

// Internal to the HTTP request object: one libcurl transfer with the process's limits.

#include "net/HttpRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace zrv::detail {

struct HttpTransferRequest
{
    QByteArray method = "GET";
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString user;
    QString password;
};

struct HttpTransferResponse
{
    int status = 0;
    QString statusText;
    QList<std::pair<QString, QString>> headers; // of the final response
    // False when only the connection closing ended the body: a body cut short then
    // looks whole.
    bool bodyEndMarked = false;
};

// Receives the body as it arrives; false stops the transfer.
using HttpBodySink = std::function<bool(const char* data, size_t size)>;

// Runs the transfer to its end, over a connection kept open from an earlier transfer
// of the thread when there is one. Throws ComError with a WinInet-style number when it
// cannot complete within the limits of transferTimeouts(), or its body runs longer than
// its Content-Length. A GET answered with a 2xx status is recorded in the URL cache.
HttpTransferResponse runTransfer(const HttpTransferRequest& request, const HttpBodySink& sink);

HttpTimeouts transferTimeouts();
void setTransferTimeouts(const HttpTimeouts& timeouts);
void failTransferAfter(int n);

// The URL with any user name and password removed, for traces and the cache.
QString withoutUserInfo(const QString& url);

} // namespace zrv::detail
