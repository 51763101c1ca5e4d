/*
 * Tests ReleaseSignature at two levels: verify takes a public key, a message and a Base64
 * signature and answers true or false, and refusal fetches the signature from the descriptor's URL
 * with ".sig" appended. refusal returns a null string when the descriptor is proven and a message
 * naming the host otherwise. ReleaseKey objects made from different characters act as different
 * key pairs, and LocalHttpServer serves the signature files.
 */
#include "crypto/ReleaseSignature.h"
#include "support/LocalHttpServer.h"
#include "support/ReleaseKey.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::test;

namespace {

// The message signed throughout; its own final line break belongs to the body, so the
// trailing-newline case below concerns only the signature.
const QByteArray Descriptor = "<setup><english><FREE number=\"1\"/></english></setup>\n";

// The argument is taken by value, so the caller's bytes stay unchanged and the copy differs in the
// lowest bit of one byte; at must lie within the array.
QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 1);
    return bytes;
}

TEST(ReleaseSignature, OnlyTheKeysSignatureOverTheVeryBytesVerifies)
{
    const ReleaseKey release('r');
    const ReleaseKey other('o');
    // good is the Base64 text sign returns; the rows use it as is, with a line break added, or
    // decoded, altered and encoded again.
    const QByteArray good = release.sign(Descriptor);
    const struct
    {
        const char* what;
        QByteArray key;
        QByteArray message;
        QByteArray signature;
        bool verifies;
    } cases[] = {
        {"as signed", release.publicKey, Descriptor, good, true},
        {"with a line break after it", release.publicKey, Descriptor, good + "\n", true},
        {"one byte of the body changed", release.publicKey, flipped(Descriptor, 10), good, false},
        {"one byte of the signature changed", release.publicKey, Descriptor,
         flipped(QByteArray::fromBase64(good), 5).toBase64(), false},
        {"signed by another key", release.publicKey, Descriptor, other.sign(Descriptor), false},
        {"checked with another key", other.publicKey, Descriptor, good, false},
        {"a signature that is no Base64", release.publicKey, Descriptor, "not*base64!", false},
        {"a signature one byte short", release.publicKey, Descriptor,
         QByteArray::fromBase64(good).chopped(1).toBase64(), false},
        {"no key", QByteArray(), Descriptor, good, false},
        {"an empty signature", release.publicKey, Descriptor, QByteArray(), false},
    };
    // A trailing line break after the Base64 is expected to pass, while invalid Base64, a
    // signature one byte short, an empty key or an empty signature must all fail; what names the
    // failing row.
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseSignature::verify(c.key, c.message, c.signature), c.verifies) << c.what;
}

// The signature is fetched beside the descriptor; each way of lacking it is a refusal
// that names the host.
TEST(ReleaseSignature, ARefusalSaysWhyTheDescriptorIsNotProven)
{
    TestMachine machine;
    LocalHttpServer server;
    const ReleaseKey release('r');
    // Only the good and other folders get a signature file, so the missing folder's request is
    // answered with status 404.
    server.route(QStringLiteral("/good/oi_setup.xml.sig"),
                 HttpReply::text(release.sign(Descriptor)));
    server.route(QStringLiteral("/other/oi_setup.xml.sig"),
                 HttpReply::text(ReleaseKey('o').sign(Descriptor)));
    const struct
    {
        const char* folder;
        const char* refusal; // empty: proven
    } cases[] = {
        {"good", ""},
        {"other", "does not match its signature"},
        {"missing", "is not signed (status 404"},
    };
    for (const auto& c : cases) {
        const QString url = server.url(QStringLiteral("%1/oi_setup.xml").arg(c.folder));
        const QString refusal = ReleaseSignature::refusal(url, Descriptor, release.publicKey);
        // An empty refusal in the table means the descriptor must be proven, and then the result
        // must equal the null QString.
        if (!*c.refusal) {
            EXPECT_EQ(refusal, QString()) << c.folder;
            continue;
        }
        // The refusal must carry both its reason and the loopback address the local server listens
        // on.
        EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal)) &&
                    refusal.contains(QStringLiteral("127.0.0.1")))
            << c.folder << ": " << refusal.toStdString();
    }
    // A body changed on the way is refused although its signature came whole.
    EXPECT_FALSE(ReleaseSignature::refusal(server.url(QStringLiteral("good/oi_setup.xml")),
                                           flipped(Descriptor, 3), release.publicKey)
                     .isEmpty());
}

} // namespace
