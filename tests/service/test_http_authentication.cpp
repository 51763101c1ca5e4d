/*
 * Tests HttpAuthentication's Basic and Digest handling. Answer builds a client's SHA-256 Digest
 * reply to a nonce taken from digestChallenge, and check passes that reply to checkDigest with a
 * password lookup that knows a single account. Each test changes one thing and shows whether the
 * reply is accepted, rejected or stale. The tests show that a counter value is accepted once per
 * nonce, and that a nonce can also turn stale once its earlier use has been pushed out by later
 * ones.
 */
#include "HttpAuthentication.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zrv::service;

namespace {

// Lower-case hex SHA-256, the form that Digest hashes take inside a reply.
QByteArray sha(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// What a client answers to a challenge, computed here from the rules of the scheme.
struct Answer
{
    QByteArray user = "jo@zorva.de";
    QByteArray realm = "Zorva WebDAV";
    QByteArray uri = "/jo";
    QByteArray method = "PROPFIND";
    QByteArray password = "secret";
    QByteArray nc = "00000001";
    QByteArray algorithm = "SHA-256";
    QByteArray nonce;

    QByteArray header() const
    {
        // response = H(H(user:realm:password):nonce:nc:abc:auth:H(method:uri)), with cnonce abc
        // and qop auth; algorithm is sent as written but does not enter the hash.
        const QByteArray ha1 = sha(user + ':' + realm + ':' + password);
        const QByteArray response =
            sha(ha1 + ':' + nonce + ':' + nc + ":abc:auth:" + sha(method + ':' + uri));
        return "Digest username=\"" + user + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
               "\", uri=\"" + uri + "\", algorithm=" + algorithm + ", response=\"" + response +
               "\", qop=auth, nc=" + nc + ", cnonce=\"abc\"";
    }
};

// First lower-case hex nonce in a challenge, or empty when none matches.
QByteArray nonceOf(const QByteArray& challenge)
{
    return QRegularExpression("nonce=\"([0-9a-f]+)\"")
        .match(QString::fromLatin1(challenge))
        .captured(1)
        .toLatin1();
}

// target defaults to the answer's uri; passing another target makes the two disagree. The lookup
// returns the raw 32-byte SHA-256 of jo's user:realm:password and empty bytes for any other name.
// user is filled in but not examined.
DigestResult check(const HttpAuthentication& auth, const Answer& answer,
                   const QByteArray& target = "/jo")
{
    QByteArray user;
    return auth.checkDigest(
        answer.header(), "PROPFIND", target,
        [](const QByteArray& name) {
            return name == "jo@zorva.de"
                       ? QCryptographicHash::hash("jo@zorva.de:Zorva WebDAV:secret",
                                                  QCryptographicHash::Sha256)
                       : QByteArray();
        },
        &user);
}

} // namespace

TEST(HttpAuthentication, DigestAnswerIsAcceptedOncePerCounter)
{
    const HttpAuthentication auth("Zorva WebDAV");
    Answer answer;
    answer.nonce = nonceOf(auth.digestChallenge(false));
    EXPECT_EQ(check(auth, answer), DigestResult::Accepted);
    // The same nonce and counter sent again is a replay.
    EXPECT_EQ(check(auth, answer), DigestResult::StaleNonce) << "a replayed answer";
    answer.nc = "00000002";
    EXPECT_EQ(check(auth, answer), DigestResult::Accepted);

    // Many clients, each with its own nonce, all at the same moment.
    for (int i = 0; i < 50; ++i) {
        Answer other;
        other.nonce = nonceOf(auth.digestChallenge(false));
        // Each new nonce starts its own count, so counter 1 is accepted for all 50.
        EXPECT_EQ(check(auth, other), DigestResult::Accepted);
    }
}

TEST(HttpAuthentication, AnswersWhoseUseIsForgottenAreStaleNeverNew)
{
    // With 4 as the second argument, ten later uses are enough to push the first use out.
    const HttpAuthentication auth("Zorva WebDAV", 4);
    Answer captured;
    captured.nonce = nonceOf(auth.digestChallenge(false));
    Answer unused;
    unused.nonce = nonceOf(auth.digestChallenge(false));
    ASSERT_EQ(check(auth, captured), DigestResult::Accepted);

    // An account holder pushes the captured use out of the table.
    for (int i = 0; i < 10; ++i) {
        Answer flood;
        flood.nonce = nonceOf(auth.digestChallenge(false));
        ASSERT_EQ(check(auth, flood), DigestResult::Accepted);
    }
    EXPECT_EQ(check(auth, captured), DigestResult::StaleNonce) << "a replay after the flood";
    captured.nc = "00000002";
    EXPECT_EQ(check(auth, captured), DigestResult::StaleNonce);
    EXPECT_EQ(check(auth, unused), DigestResult::StaleNonce)
        << "its use could not be told from a replay";

    // A client that answers the stale challenge with the new nonce gets in.
    Answer fresh;
    // A nonce from digestChallenge(true) is accepted at counter 1.
    fresh.nonce = nonceOf(auth.digestChallenge(true));
    EXPECT_EQ(check(auth, fresh), DigestResult::Accepted);
}

TEST(HttpAuthentication, DigestAnswersThatDoNotMatchAreRejected)
{
    const HttpAuthentication auth("Zorva WebDAV");
    const QByteArray nonce = nonceOf(auth.digestChallenge(false));
    // An answer on the shared nonce, with one field changed by change.
    const auto with = [&](auto change) {
        Answer answer;
        answer.nonce = nonce;
        change(answer);
        return answer;
    };
    EXPECT_EQ(check(auth, with([](Answer& a) { a.password = "Secret"; })), DigestResult::Rejected);
    EXPECT_EQ(check(auth, with([](Answer& a) { a.user = "other@zorva.de"; })),
              DigestResult::Rejected);
    EXPECT_EQ(check(auth, with([](Answer& a) { a.realm = "Other"; })), DigestResult::Rejected);
    EXPECT_EQ(check(auth, with([](Answer& a) { a.algorithm = "MD5"; })), DigestResult::Rejected);
    // "zz" is not a hexadecimal counter.
    EXPECT_EQ(check(auth, with([](Answer& a) { a.nc = "zz"; })), DigestResult::Rejected);
    EXPECT_EQ(check(auth, with([](Answer& a) { a.method = "GET"; })), DigestResult::Rejected);
    EXPECT_EQ(check(auth, with([](Answer&) {}), "/ben"), DigestResult::Rejected)
        << "answer for another folder";
    QByteArray forged = nonce;
    // Flips the last hex digit between 0 and 1: a nonce ending in 7 gets a 0, and one ending in 0
    // gets a 1.
    forged[forged.size() - 1] = forged.endsWith('0') ? '1' : '0';
    EXPECT_EQ(check(auth, with([&](Answer& a) { a.nonce = forged; })), DigestResult::Rejected);
    // A nonce of another server instance is not ours.
    const HttpAuthentication other("Zorva WebDAV");
    EXPECT_EQ(check(other, with([](Answer&) {})), DigestResult::Rejected);
    // Accepted on the same nonce and counter after all the rejections above, so rejected answers
    // do not use up counter 1.
    EXPECT_EQ(check(auth, with([](Answer&) {})), DigestResult::Accepted);
}

TEST(HttpAuthentication, BasicNeedsStrictBase64WithAColon)
{
    // The password keeps every colon after the first, and the scheme's case and extra spaces are
    // allowed. An empty user, a missing colon, characters outside base64, data after padding,
    // missing credentials, another scheme and an empty header give no credentials.
    const struct
    {
        QByteArray header;
        bool ok;
        QByteArray user;
        QByteArray password;
    } cases[] = {
        {"Basic " + QByteArray("jo@zorva.de:p:w").toBase64(), true, "jo@zorva.de", "p:w"},
        {"basic   " + QByteArray("jo:").toBase64(), true, "jo", ""},
        {"Basic " + QByteArray("no colon").toBase64(), false, {}, {}},
        {"Basic " + QByteArray(":pw").toBase64(), false, {}, {}},
        {"Basic !!not*base64", false, {}, {}},
        {"Basic am9AeC5kZTpw=x", false, {}, {}},
        {"Basic", false, {}, {}},
        {"Digest username=\"jo\"", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const auto& c : cases) {
        const auto credentials = HttpAuthentication::basic(c.header);
        // Stops at the first mismatch and names that case's header.
        ASSERT_EQ(bool(credentials), c.ok) << c.header.constData();
        if (credentials) {
            EXPECT_EQ(credentials->user, c.user);
            EXPECT_EQ(credentials->password, c.password);
        }
    }
}

TEST(HttpAuthentication, DigestFieldsHandleQuotesAndEscapes)
{
    // Values may be quoted, with backslash escapes and commas inside, or bare; spaces around the
    // commas are allowed.
    const auto fields = HttpAuthentication::digestFields(
        "Digest username=\"a\\\"b, c\", nc=00000001 ,qop=auth,uri=\"/x?y=1,2\"");
    EXPECT_EQ(fields.value("username"), "a\"b, c");
    EXPECT_EQ(fields.value("nc"), "00000001");
    EXPECT_EQ(fields.value("qop"), "auth");
    EXPECT_EQ(fields.value("uri"), "/x?y=1,2");
    EXPECT_TRUE(HttpAuthentication::digestFields("Basic x").isEmpty());
    EXPECT_TRUE(HttpAuthentication::digestFields("Digest").isEmpty());
    // An unterminated quoted value still yields its field.
    EXPECT_TRUE(
        HttpAuthentication::digestFields("Digest username=\"unterminated").contains("username"));
}
