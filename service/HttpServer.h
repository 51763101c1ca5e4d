#pragma once

#include "service/HttpMessage.h"

#include <QByteArray>
#include <QString>

struct MHD_Daemon;

namespace zrv::service {

// The HTTP listener: libmicrohttpd on 127.0.0.1 only, one thread per connection
// (handlers may block: password hashing, fault delays), with limits on
// connections, header size, body size and idle time so that no client can hang it.
class HttpServer
{
public:
    static constexpr int MaxConnections = 1000;
    static constexpr unsigned IdleTimeoutSeconds = 30;
    static constexpr qsizetype MaxBodyBytes = 64 * 1024;
    static constexpr size_t MaxHeaderBytes = 32 * 1024;

    HttpServer() = default;
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port), so that the port is known
    // before the handler that names it is made.
    bool bind(quint16 port, QString* error);
    quint16 port() const { return m_port; }
    // Serves the bound socket with the handler, which must outlive the server.
    bool start(HttpHandler& handler, QString* error);
    // Waits for the running requests and closes every connection.
    void stop();

private:
    int m_socket = -1;
    MHD_Daemon* m_daemon = nullptr;
    quint16 m_port = 0;
};

} // namespace zrv::service
