/*
 * Keeps sign-up sessions in a mutex-guarded hash keyed by a random hex id. create stamps and
 * stores a session, find hands back a copy while it is younger than LifetimeMs, and update writes
 * a changed copy back and renews its time.
 */
#include "SignupSessions.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QRandomGenerator>

namespace zrv::service {

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void SignupSessions::dropStale(qint64 time)
{
    // Expired entries go first. If the hash is still at MaxSessions, the least recently touched
    // entries are evicted one at a time, so the following insert leaves at most MaxSessions.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = time - it->touched > LifetimeMs ? m_sessions.erase(it) : std::next(it);
    while (m_sessions.size() >= MaxSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it->touched < oldest->touched)
                oldest = it;
        m_sessions.erase(oldest);
    }
}

QByteArray SignupSessions::create(SignupSession session)
{
    // 16 random bytes from the system generator become a 32-character hex id.
    QByteArray random(16, '\0');
    QRandomGenerator::system()->generate(random.begin(), random.end());
    session.id = random.toHex();
    session.touched = now();
    QMutexLocker lock(&m_mutex);
    dropStale(session.touched);
    m_sessions.insert(session.id, session);
    return session.id;
}

std::optional<SignupSession> SignupSessions::find(const QByteArray& id)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.constFind(id);
    if (it == m_sessions.constEnd() || now() - it->touched > LifetimeMs)
        return std::nullopt;
    return *it;
}

void SignupSessions::update(const SignupSession& session)
{
    QMutexLocker lock(&m_mutex);
    // An update for a session that expired or was evicted is dropped, not inserted again.
    if (!m_sessions.contains(session.id))
        return;
    SignupSession& stored = m_sessions[session.id];
    stored = session;
    stored.touched = now();
}

} // namespace zrv::service
