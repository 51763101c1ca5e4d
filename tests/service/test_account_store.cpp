#include "AccountCookie.h"
#include "AccountStore.h"
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zrv::service;

namespace {

class AccountStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool created = false;
        QString error;
        ASSERT_TRUE(m_store.open(file(), &created, &error)) << error.toStdString();
        ASSERT_TRUE(created);
    }
    QString file() const { return m_dir.path() + "/accounts.db"; }
    bool add(const QString& address, const QByteArray& password, const QString& country = "uk",
             int paying = 0, QString* error = nullptr)
    {
        QString ignored;
        return m_store.add(Account{address, country, paying, false}, password,
                           error ? error : &ignored);
    }

    QTemporaryDir m_dir;
    AccountStore m_store;
};

} // namespace

TEST_F(AccountStoreTest, PasswordIsCheckedAndNeverStored)
{
    const QByteArray password = "Tr0ub4dor&3-unique";
    ASSERT_TRUE(add("Jo@Zorva.co.uk", password, "de", 2));
    EXPECT_TRUE(m_store.verifyPassword("jo@zorva.co.uk", password));
    EXPECT_TRUE(m_store.verifyPassword(" JO@zorva.CO.UK ", password));
    EXPECT_FALSE(m_store.verifyPassword("jo@zorva.co.uk", "Tr0ub4dor&3-uniquE"));
    EXPECT_FALSE(m_store.verifyPassword("jo@zorva.co.uk", ""));
    EXPECT_FALSE(m_store.verifyPassword("nobody@zorva.co.uk", password));

    const auto account = m_store.find("JO@zorva.co.uk");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->address, "jo@zorva.co.uk");
    EXPECT_EQ(account->country, "de");
    EXPECT_EQ(account->payingOption, 2);
    EXPECT_EQ(account->localPart(), "jo");

    // Neither the password nor its Base64 form is anywhere in the database files.
    QByteArray bytes;
    for (const char* suffix : {"", "-wal"}) {
        QFile f(file() + suffix);
        if (f.open(QIODevice::ReadOnly))
            bytes += f.readAll();
    }
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(password));
    EXPECT_FALSE(bytes.contains(password.toBase64()));
    EXPECT_EQ(QFile::permissions(file()) & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(AccountStoreTest, DigestSecretIsTheSha256Ha1OfTheRealm)
{
    ASSERT_TRUE(add("ha1@zorva.de", "pw-for-digest"));
    const QByteArray expected = QCryptographicHash::hash("ha1@zorva.de:Zorva WebDAV:pw-for-digest",
                                                         QCryptographicHash::Sha256);
    EXPECT_EQ(m_store.digestHa1("HA1@zorva.de"), expected);
    EXPECT_TRUE(m_store.digestHa1("other@zorva.de").isEmpty());
}

TEST_F(AccountStoreTest, BadAccountsAreRefusedAndTakenAddressesToo)
{
    ASSERT_TRUE(add("taken@zorva.nl", "first", "nl"));
    const struct
    {
        const char* address;
        const char* password;
        const char* country;
        int paying;
        const char* reason;
    } cases[] = {
        {"taken@zorva.nl", "second", "nl", 0, "already taken"},
        {"TAKEN@zorva.nl", "second", "nl", 0, "already taken"},
        {"no-at-sign.zorva.nl", "pw", "nl", 0, "not a valid"},
        {"two@@zorva.nl", "pw", "nl", 0, "not a valid"},
        {"a b@zorva.nl", "pw", "nl", 0, "not a valid"},
        {"x@nodot", "pw", "nl", 0, "not a valid"},
        {"ok@zorva.nl", "pw", "fr", 0, "unknown country"},
        {"ok@zorva.nl", "pw", "nl", -1, "paying option"},
        {"ok@zorva.nl", "", "nl", 0, "password"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(add(c.address, c.password, c.country, c.paying, &error)) << c.address;
        EXPECT_TRUE(error.contains(c.reason)) << c.address << ": " << error.toStdString();
    }
    EXPECT_TRUE(m_store.verifyPassword("taken@zorva.nl", "first"));
    EXPECT_EQ(m_store.list().size(), 1);
}

TEST_F(AccountStoreTest, AddAllAddsEveryAccountOrNone)
{
    QString error;
    EXPECT_FALSE(m_store.addAll({{Account{"one@zorva.es", "es", 0, false}, "pw1", 1000},
                                 {Account{"one@zorva.es", "es", 1, false}, "pw2", 1000}},
                                &error));
    EXPECT_TRUE(m_store.list().isEmpty());
    EXPECT_TRUE(m_store.addAll({{Account{"one@zorva.es", "es", 0, false}, "pw1", 1000},
                                {Account{"two@zorva.es", "es", 1, true}, "pw2", 1000}},
                               &error))
        << error.toStdString();
    EXPECT_EQ(m_store.list().size(), 2);
    EXPECT_TRUE(m_store.verifyPassword("two@zorva.es", "pw2"));
}

TEST_F(AccountStoreTest, StoreOpensAgainWithItsAccounts)
{
    ASSERT_TRUE(add("keep@fjorn.se", "pw", "se", 1));
    AccountStore again;
    bool created = true;
    QString error;
    ASSERT_TRUE(again.open(file(), &created, &error));
    EXPECT_FALSE(created);
    EXPECT_TRUE(again.verifyPassword("keep@fjorn.se", "pw"));
}

TEST(AccountCookie, TokenEndsInCountryTokenAndPayingOption)
{
    const struct
    {
        const char* country;
        int paying;
        bool base64;
        const char* plainEnd;
    } cases[] = {
        {"uk", 0, false, "_uk_0"},
        {"quilmail", 1, false, "_fr_1"},
        {"se", 2, true, "_se_2"},
        {"at", 12, true, "_at_12"},
    };
    for (const auto& c : cases) {
        const Account account{"jo_x@example.com", c.country, c.paying, c.base64};
        const QByteArray header = AccountCookie::header(account);
        ASSERT_TRUE(header.startsWith("WEBDAV_ID_jo_x=")) << header.constData();
        const QByteArray token = header.mid(15, header.indexOf(';') - 15);
        EXPECT_NE(token.contains('_'), c.base64) << header.constData();
        const QByteArray plain = c.base64 ? QByteArray::fromBase64(token) : token;
        EXPECT_TRUE(plain.endsWith(c.plainEnd)) << plain.constData();
        EXPECT_FALSE(header.contains('\n'));
    }
}

TEST(PasswordHash, SaltMakesEveryHashDifferent)
{
    const PasswordHash a = PasswordHash::derive("same", 1000);
    const PasswordHash b = PasswordHash::derive("same", 1000);
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.key, b.key);
    EXPECT_TRUE(a.matches("same"));
    EXPECT_FALSE(a.matches("Same"));
    PasswordHash broken = a;
    broken.key.chop(1);
    EXPECT_FALSE(broken.matches("same"));
}
