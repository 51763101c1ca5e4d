#pragma once

#include "HttpLimits.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <unordered_map>

namespace zrv::service {

// Holds each new connection until its request head has arrived whole, so that no
// server thread or slot waits on a slow client. A head must arrive within the
// time-out and fit the limits, or the client gets 408, 400, 414 or 431 and the
// connection ends. When `maxWaiting` connections wait, a new one pushes out the
// oldest, so that a flood of slow clients never locks a new one out. One thread
// watches every waiting connection.
//
// A TLS connection's head is encrypted, so for TLS the gate waits only for the
// client's first bytes (a handshake record; anything else gets 400 in plain text);
// a client that sends nothing, or comes while the server is full, is dropped
// without an answer it could not read. From the handshake
// on, such a client holds a server thread for as long as libmicrohttpd's
// connection time-out allows, which is the guard against a slow one there.
class ConnectionGate
{
public:
    enum class Wait { Head, FirstBytes };

    // Takes a connection whose head has arrived. False when the server is full:
    // the socket stays the gate's, which answers 503.
    using Handover = std::function<bool(int socket, const sockaddr* address, socklen_t length)>;

    ConnectionGate(int listenSocket, const HttpLimits& limits, Handover handover,
                   Wait wait = Wait::Head);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    bool start(QString* error);
    // Ends the thread and closes every connection that still waits.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        Clock::time_point since;
        Clock::time_point deadline;
        bool answered = false; // refused; reads what the client still sends until it closes
    };

    void run();
    void acceptAll();
    void examine(int socket, unsigned events);
    void handOver(int socket);
    void refuse(int socket, int status);
    void drain(int socket);
    void close(int socket);
    void dropOldest();
    void expire();
    int millisecondsToWait() const;
    bool watch(int socket, unsigned events) const;

    const int m_listen;
    const HttpLimits m_limits;
    const Handover m_handover;
    const Wait m_wait;
    int m_epoll = -1;
    int m_wake = -1;
    std::thread m_thread;
    std::unordered_map<int, Waiting> m_waiting;
    QByteArray m_buffer;
    bool m_acceptStalled = false; // out of descriptors with nothing to drop: retry shortly
};

} // namespace zrv::service
