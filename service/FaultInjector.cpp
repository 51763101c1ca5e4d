#include "FaultInjector.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace zrv::service {

std::optional<Fault> Fault::parse(const QString& text, QString* error)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    Fault fault;
    fault.path = text.left(colon).toUtf8();
    if (colon <= 0 || !fault.path.startsWith('/')) {
        *error = QStringLiteral("fault \"%1\": expected PATH:RULE[,RULE...]").arg(text);
        return std::nullopt;
    }
    for (const QString& rule : text.mid(colon + 1).split(QLatin1Char(','))) {
        const QString name = rule.section(QLatin1Char('='), 0, 0);
        const QString value = rule.section(QLatin1Char('='), 1);
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (name == QLatin1String("status") && ok && number >= 100 && number <= 599)
            fault.status = int(number);
        else if (name == QLatin1String("delay") && ok && number >= 0 && number <= 600000)
            fault.delayMs = int(number);
        else if (name == QLatin1String("cut") && value.isEmpty())
            fault.cutAfter = CutHalf;
        else if (name == QLatin1String("cut") && ok && number >= 0)
            fault.cutAfter = number;
        else if (name == QLatin1String("rate") && ok && number > 0)
            fault.bytesPerSecond = number;
        else if (name == QLatin1String("flip") && ok && number >= 0)
            fault.flipAt = number;
        else {
            *error =
                QStringLiteral("fault \"%1\": unknown rule \"%2\" (status=100..599, "
                               "delay=MS, cut or cut=BYTES, rate=BYTES_PER_SECOND, flip=OFFSET)")
                    .arg(text, rule);
            return std::nullopt;
        }
    }
    return fault;
}

const Fault* FaultInjector::find(const QByteArray& path) const
{
    for (const Fault& fault : m_faults)
        if (fault.path == path)
            return &fault;
    return nullptr;
}

void FaultInjector::delay(int milliseconds) const
{
    QDeadlineTimer deadline(milliseconds);
    QMutexLocker lock(&m_mutex);
    while (!m_interrupted && !deadline.hasExpired())
        m_stopping.wait(&m_mutex, deadline);
}

void FaultInjector::interrupt()
{
    QMutexLocker lock(&m_mutex);
    m_interrupted = true;
    m_stopping.wakeAll();
}

} // namespace zrv::service
