#pragma once

#include "PasswordHash.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

struct sqlite3;

namespace zrv::service {

struct Account
{
    QString address;          // lower case
    QString country;          // a country code of the service profile ("uk", "quilmail", ...)
    int payingOption = 0;     // 0: no paid options
    bool base64Token = false; // the WebDAV cookie carries its token in Base64

    QString localPart() const { return address.section(QLatin1Char('@'), 0, 0); }
};

// The service's accounts, in SQLite (WAL, so that the command line can add an
// account while the server runs). Passwords are never stored: see PasswordHash.
// Safe to use from several threads.
class AccountStore
{
public:
    // The realm of the WebDAV host; the stored Digest secrets belong to it.
    static constexpr const char* DigestRealm = "Zorva WebDAV";

    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens or creates the database; `created` tells whether it was new.
    bool open(const QString& file, bool* created, QString* error);

    struct NewAccount
    {
        Account account;
        QByteArray password;
        int iterations = PasswordHash::Iterations;
    };
    // Checks the address, country and option; refuses an address already taken.
    bool add(const Account& account, const QByteArray& password, QString* error);
    // Adds every account or none, in one transaction.
    bool addAll(const QList<NewAccount>& accounts, QString* error);
    std::optional<Account> find(const QString& address) const;
    QList<Account> list() const;
    bool verifyPassword(const QString& address, const QByteArray& password) const;
    // The Digest HA1 of the account, empty for an unknown address.
    QByteArray digestHa1(const QString& address) const;

    static bool isValidAddress(const QString& address);
    static bool isValidLocalPart(const QString& localPart);

private:
    bool exec(const char* sql, QString* error);
    bool insert(const Account& account, const QByteArray& ha1, const PasswordHash& hash,
                QString* error);

    sqlite3* m_db = nullptr;
    mutable QMutex m_mutex;
};

} // namespace zrv::service
