#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace zrv::service {

// One sign-up in progress. It never holds the password: the account is created
// by the request that carries it.
struct SignupSession
{
    QByteArray id;
    int type = 1; // 1 free, 2 Max, 3 Personal, 4 trial of Max
    QString language;
    QString targetCode;
    QString login;
    QString domain;
    QString firstName;
    QString lastName;
    bool newsletter = false;
    int reached = 0; // index of the furthest step the visitor may see
    bool done = false;
    QString error; // shown once on the next page
    qint64 touched = 0;

    QString address() const { return login + QLatin1Char('@') + domain; }
};

// The sign-ups in progress, in memory, bounded in number and age so that no
// visitor can fill the memory.
class SignupSessions
{
public:
    static constexpr int MaxSessions = 2000;
    static constexpr qint64 LifetimeMs = 60 * 60 * 1000;

    // Stores a new session under a new random id and returns that id.
    QByteArray create(SignupSession session);
    std::optional<SignupSession> find(const QByteArray& id);
    void update(const SignupSession& session);

private:
    void dropStale(qint64 now);

    QMutex m_mutex;
    QHash<QByteArray, SignupSession> m_sessions;
};

} // namespace zrv::service
