#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <optional>

namespace zrv::service {

// A fault that tests ask for on the command line: the requests of one path
// (any host) are delayed, answered with a fixed status, get a body cut short or
// one byte of it changed (a man in the middle, after signing and digesting).
struct Fault
{
    static constexpr qint64 CutHalf = -2;

    QByteArray path;
    int status = 0; // 0: answer normally
    int delayMs = 0;
    qint64 cutAfter = -1;      // bytes of the body to send; CutHalf for half of it
    qint64 bytesPerSecond = 0; // the body's pace, when above 0
    qint64 flipAt = -1;        // the offset of the body's byte whose lowest bit flips

    // "PATH:status=503", "PATH:delay=1500,cut=100", "PATH:cut" (half the body),
    // "PATH:rate=3" (three bytes a second), "PATH:flip=10" (byte 10 XOR 0x01; past
    // the end nothing changes).
    static std::optional<Fault> parse(const QString& text, QString* error);
};

class FaultInjector
{
public:
    void add(const Fault& fault) { m_faults.append(fault); }
    const Fault* find(const QByteArray& path) const;
    // Sleeps for a fault's delay; returns early once the server is stopping.
    void delay(int milliseconds) const;
    void interrupt();

private:
    QList<Fault> m_faults;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_stopping;
    bool m_interrupted = false;
};

} // namespace zrv::service
