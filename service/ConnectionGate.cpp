/*
 * Accepts connections on the listening socket in its own epoll thread and holds each one until
 * enough bytes arrive to judge it. A connection is passed to the handover callback or answered
 * with a short refusal and then closed. m_waiting holds every socket the gate owns, with its peer
 * address, arrival time and deadline. start must come before anything else happens, and stop wakes
 * the thread through the eventfd, joins it and closes what is left. Only the gate's thread touches
 * m_waiting while it runs.
 */
#include "ConnectionGate.h"

#include "RequestHead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zrv::service {

namespace {

// How long a refused client may go on sending before the connection is cut;
// reading meanwhile keeps the refusal from being lost to a reset.
constexpr std::chrono::seconds Linger{2};
// When accept fails for lack of resources and there is nothing to drop, run tries again after this
// long.
constexpr std::chrono::milliseconds AcceptRetry{100};

// Any status not listed, 503 among them, reads "Service Unavailable".
QByteArray reason(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Service Unavailable";
    }
}

// Example: for 408 the body is "Request Timeout\n", 16 bytes, so Content-Length is 16.
QByteArray refusal(int status)
{
    const QByteArray text = reason(status) + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
}

bool transient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

// One byte more than the largest allowed head, so a peek can show that a head is longer than the
// limit.
ConnectionGate::ConnectionGate(int listenSocket, const HttpLimits& limits, Handover handover,
                               Wait wait)
    : m_listen(listenSocket), m_limits(limits), m_handover(std::move(handover)), m_wait(wait),
      m_buffer(limits.maxHeadBytes + 1, '\0')
{
}

ConnectionGate::~ConnectionGate()
{
    stop();
}

bool ConnectionGate::watch(int socket, unsigned events) const
{
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    return epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &event) == 0;
}

bool ConnectionGate::start(QString* error)
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int flags = fcntl(m_listen, F_GETFL);
    // The listening socket is edge-triggered, so acceptAll must accept until EAGAIN or it would
    // miss connections that are already queued.
    const bool ready = m_epoll >= 0 && m_wake >= 0 && flags >= 0 &&
                       fcntl(m_listen, F_SETFL, flags | O_NONBLOCK) == 0 &&
                       watch(m_wake, EPOLLIN) && watch(m_listen, EPOLLIN | EPOLLET);
    if (ready) {
        try {
            m_thread = std::thread([this] { run(); });
            return true;
        } catch (const std::system_error&) {
        }
    }
    *error = QStringLiteral("cannot watch new connections: %1").arg(qt_error_string(errno));
    stop();
    return false;
}

void ConnectionGate::stop()
{
    // The eventfd write makes run return. The thread is joined before any descriptor it uses is
    // closed.
    if (m_thread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    for (const auto& [socket, waiting] : m_waiting)
        ::close(socket);
    m_waiting.clear();
    for (int* fd : {&m_epoll, &m_wake}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// A socket already closed by an earlier event in the same batch is skipped by the m_waiting check.
void ConnectionGate::run()
{
    epoll_event events[64];
    for (;;) {
        const int count = epoll_wait(m_epoll, events, 64, millisecondsToWait());
        for (int i = 0; i < count; ++i) {
            const int socket = events[i].data.fd;
            if (socket == m_wake)
                return;
            if (socket == m_listen)
                acceptAll();
            else if (m_waiting.count(socket))
                examine(socket, events[i].events);
        }
        if (m_acceptStalled)
            acceptAll();
        expire();
    }
}

int ConnectionGate::millisecondsToWait() const
{
    // -1 blocks until an event. Otherwise the wait is rounded up to the nearest deadline or the
    // accept retry, and kept within 0 to 60000 ms. A deadline 1.2 ms away, for example, gives 2.
    if (m_waiting.empty() && !m_acceptStalled)
        return -1;
    Clock::time_point next =
        m_acceptStalled ? Clock::now() + AcceptRetry : Clock::time_point::max();
    for (const auto& [socket, waiting] : m_waiting)
        next = std::min(next, waiting.deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
    return int(std::clamp<qint64>(left.count(), 0, 60000));
}

void ConnectionGate::acceptAll()
{
    m_acceptStalled = false;
    for (;;) {
        Waiting waiting;
        const int socket = accept4(m_listen, reinterpret_cast<sockaddr*>(&waiting.address),
                                   &waiting.length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            // ECONNABORTED means that one client left the queue, so the next connection is tried.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors or memory: make room, or try again shortly.
            if (m_waiting.empty()) {
                m_acceptStalled = true;
                return;
            }
            dropOldest();
            continue;
        }
        // The oldest waiting connection makes room at the limit; the emptiness test keeps a limit
        // of 0 or less from dropping from an empty map.
        if (int(m_waiting.size()) >= m_limits.maxWaiting && !m_waiting.empty())
            dropOldest();
        if (!watch(socket, EPOLLIN | EPOLLRDHUP | EPOLLET)) {
            ::close(socket);
            continue;
        }
        waiting.since = Clock::now();
        waiting.deadline = waiting.since + m_limits.headTimeout;
        m_waiting.emplace(socket, waiting);
    }
}

void ConnectionGate::examine(int socket, unsigned events)
{
    // A refused socket only has its input read and discarded until the linger deadline ends it.
    if (m_waiting.at(socket).answered) {
        drain(socket);
        return;
    }
    // Peeking leaves the bytes for the server that takes the connection.
    const ssize_t size = recv(socket, m_buffer.data(), size_t(m_buffer.size()), MSG_PEEK);
    // With edge-triggered reads, a head that is not yet whole is looked at again when more bytes
    // arrive.
    if (size < 0 && transient(errno))
        return;
    if (size <= 0) {
        close(socket);
        return;
    }
    if (m_wait == Wait::FirstBytes) {
        // In this mode only the first byte is judged: a TLS handshake record is handed over, and
        // anything else is taken as plain HTTP and refused.
        constexpr char HandshakeRecord = 0x16;
        if (m_buffer.at(0) == HandshakeRecord)
            handOver(socket);
        else
            refuse(socket, 400);
        return;
    }
    const HeadCheck check = checkRequestHead(QByteArrayView(m_buffer.constData(), size), m_limits);
    if (check.state == HeadCheck::Complete)
        handOver(socket);
    else if (check.state == HeadCheck::Refused)
        refuse(socket, check.status);
    else if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        close(socket); // the client gave up before its head was whole
}

void ConnectionGate::handOver(int socket)
{
    // The socket leaves epoll and the map before the callback, because once the callback returns
    // true the socket belongs to someone else.
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
    auto node = m_waiting.extract(socket);
    const Waiting& waiting = node.mapped();
    if (m_handover(socket, reinterpret_cast<const sockaddr*>(&waiting.address), waiting.length))
        return;
    // If the callback declines, the same map node comes back with its arrival time and address,
    // and the client gets a 503.
    if (!watch(socket, EPOLLIN | EPOLLRDHUP | EPOLLET)) {
        ::close(socket);
        return;
    }
    m_waiting.insert(std::move(node));
    refuse(socket, 503);
}

void ConnectionGate::refuse(int socket, int status)
{
    // A TLS client could not read a plain answer; only one that spoke plain HTTP gets one.
    if (m_wait == Wait::FirstBytes && status != 400) {
        close(socket);
        return;
    }
    const QByteArray reply = refusal(status);
    // A fresh socket's send buffer takes these few bytes at once.
    [[maybe_unused]] const ssize_t sent =
        send(socket, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(socket, SHUT_WR);
    Waiting& waiting = m_waiting.at(socket);
    waiting.answered = true;
    waiting.deadline = Clock::now() + Linger;
    drain(socket);
}

// Reads and discards until EAGAIN, and closes on end of input or on a lasting error.
void ConnectionGate::drain(int socket)
{
    for (;;) {
        const ssize_t size = recv(socket, m_buffer.data(), size_t(m_buffer.size()), 0);
        if (size > 0)
            continue;
        if (size < 0 && transient(errno))
            return;
        close(socket);
        return;
    }
}

void ConnectionGate::close(int socket)
{
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
    ::close(socket);
    m_waiting.erase(socket);
}

// Called only when m_waiting is not empty, and finds the oldest socket by arrival time with a
// linear scan.
void ConnectionGate::dropOldest()
{
    const auto oldest =
        std::min_element(m_waiting.begin(), m_waiting.end(), [](const auto& a, const auto& b) {
            return a.second.since < b.second.since;
        });
    close(oldest->first);
}

void ConnectionGate::expire()
{
    const Clock::time_point now = Clock::now();
    // The due sockets are collected first, because close erases from the map that is being walked.
    std::vector<int> due;
    for (const auto& [socket, waiting] : m_waiting)
        if (waiting.deadline <= now)
            due.push_back(socket);
    for (const int socket : due) {
        // A socket already answered has used up its linger time; any other socket has run out of
        // time to send its head.
        if (m_waiting.at(socket).answered)
            close(socket);
        else
            refuse(socket, 408);
    }
}

} // namespace zrv::service
