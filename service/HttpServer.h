#pragma once

#include "ConnectionGate.h"
#include "HttpLimits.h"
#include "HttpMessage.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct MHD_Daemon;

namespace zrv::service {

// The HTTP listener on 127.0.0.1 only, plain or TLS. A gate holds each new
// connection until its request head (TLS: its first bytes) has arrived;
// libmicrohttpd then reads the request and answers it on a thread of its own
// (handlers may block: password hashing, fault delays). Every plain answer closes
// its connection, so that each request passes the gate; a TLS connection stays open
// for the client's next request, which the server checks as the gate would. The
// limits keep any client from hanging it or locking others out.
class HttpServer
{
public:
    // A certificate chain and its key, as PEM text.
    struct Tls
    {
        QByteArray certificatePem;
        QByteArray keyPem;
    };

    explicit HttpServer(const HttpLimits& limits = {});
    HttpServer(const Tls& tls, const HttpLimits& limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port), so that the port is known
    // before the handler that names it is made.
    bool bind(quint16 port, QString* error);
    quint16 port() const { return m_port; }
    bool usesTls() const { return !m_tls.certificatePem.isEmpty(); }
    // Serves the bound socket with the handler, which must outlive the server.
    bool start(HttpHandler& handler, QString* error);
    // Waits for the running requests and closes every connection.
    void stop();

    // What a request handler needs of the server.
    struct Context
    {
        HttpHandler* handler = nullptr;
        HttpLimits limits;
        // Plain connections close after each answer, so that every request passes the
        // gate; over TLS the server checks each request itself, and a connection stays
        // open for the next (a new TLS handshake per file would cost more than the file).
        bool closeAfterEachAnswer = true;
    };

private:
    bool takeConnection(int socket, const sockaddr* address, socklen_t length);

    const HttpLimits m_limits;
    const Tls m_tls;
    Context m_context;
    int m_socket = -1;
    MHD_Daemon* m_daemon = nullptr;
    std::unique_ptr<ConnectionGate> m_gate;
    quint16 m_port = 0;
};

} // namespace zrv::service
