// Known answers of the platform's base and enhanced providers: every *.jsonl file in
// tests/data/cryptoapi of the source tree, one vector a line, read when the test runs.

#include "crypto/CryptoProvider.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace zrv::crypt;

namespace {

// One line of a known-answer file: its parsed JSON fields and where it came from.
struct Vector
{
    // case_id made safe for a test name and unique across all files by testName.
    QString name;   // for the test's name
    QString origin; // file:line
    QJsonObject fields;
};

// Lets googletest print a parameter as its file and line instead of dumping its raw bytes.
void PrintTo(const Vector& vector, std::ostream* out)
{
    *out << vector.origin.toStdString();
}

// Everything read from the vector directory; problems are collected instead of thrown, and
// HoldVectors reports them.
struct Loaded
{
    std::vector<Vector> vectors;
    QStringList problems;
};

QString vectorDir()
{
    // qEnvironmentVariable gives an empty string when the variable is unset, and a QDir of an
    // empty path is the current directory, so the path then resolves from the working directory.
    return QDir(qEnvironmentVariable("ZRV_SOURCE_DIR")).filePath("tests/data/cryptoapi");
}

// Replaces every character that is not an ASCII letter or digit with '_' so googletest accepts the
// name. Repeats get a numeric suffix: when "a-b" and then "a.b" arrive, the first gets count 0 and
// stays "a_b", and the second gets count 1 and becomes "a_b_2".
QString testName(const QString& caseId, std::map<QString, int>& seen)
{
    QString name;
    for (QChar c : caseId)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar('_');
    const int count = seen[name]++;
    return count == 0 ? name : name + "_" + QString::number(count + 1);
}

const Loaded& loaded()
{
    // A function-local static, so the files are read once and HoldVectors and the parameterised
    // suite see the same result.
    static const Loaded result = [] {
        Loaded out;
        std::map<QString, int> seen;
        const QDir dir(vectorDir());
        // Files are taken in name order, which keeps the order of the tests and the duplicate
        // suffixes stable from run to run.
        for (const QString& file : dir.entryList({"*.jsonl"}, QDir::Files, QDir::Name)) {
            QFile in(dir.filePath(file));
            if (!in.open(QIODevice::ReadOnly)) {
                out.problems << file + ": cannot be read";
                continue;
            }
            int line = 0;
            while (!in.atEnd()) {
                // Blank lines are skipped but still counted, so the origin matches the line number
                // in the file.
                const QByteArray text = in.readLine().trimmed();
                ++line;
                if (text.isEmpty())
                    continue;
                const QString origin = file + ":" + QString::number(line);
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
                // A line is kept only if it is a JSON object with a string case_id; anything else
                // becomes a problem with Qt's parse message attached.
                if (!doc.isObject() || !doc.object().value("case_id").isString()) {
                    out.problems << origin + ": not a vector object (" + error.errorString() + ")";
                    continue;
                }
                const QJsonObject fields = doc.object();
                out.vectors.push_back(
                    {testName(fields.value("case_id").toString(), seen), origin, fields});
            }
        }
        return out;
    }();
    return result;
}

// Reads a hex status or flag string. A field that is missing, null or not a string, or text that
// does not parse, gives nullopt.
std::optional<std::uint32_t> code(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const std::uint32_t number = value.toString().toUInt(&ok, 16);
    return ok ? std::optional(number) : std::nullopt;
}

// Maps a vector's hash name to the provider's algorithm id; an unknown or missing name gives 0,
// which derive reports as a failure.
std::uint32_t hashAlg(const QString& name)
{
    static const std::map<QString, std::uint32_t> ids = {
        {"MD2", Alg::Md2}, {"MD4", Alg::Md4}, {"MD5", Alg::Md5}, {"SHA1", Alg::Sha1}};
    const auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
}

// Same for cipher names; 0 marks an unknown name.
std::uint32_t cipherAlg(const QString& name)
{
    static const std::map<QString, std::uint32_t> ids = {{"RC4", Alg::Rc4},
                                                         {"RC2", Alg::Rc2},
                                                         {"DES", Alg::Des},
                                                         {"3DES", Alg::TripleDes},
                                                         {"3DES_112", Alg::TripleDes112}};
    const auto it = ids.find(name);
    return it == ids.end() ? 0 : it->second;
}

QByteArray hexField(const QJsonObject& o, const char* key)
{
    // A missing or null field becomes an empty string and so an empty array; QByteArray::fromHex
    // skips characters that are not hex digits.
    return QByteArray::fromHex(o.value(key).toString().toLatin1());
}

QByteArray bytes(const std::uint8_t* data, std::uint32_t length)
{
    return QByteArray(reinterpret_cast<const char*>(data), length);
}

std::uint8_t* raw(QByteArray& buffer)
{
    // Writable byte pointer into the array, for provider calls that fill or change a buffer in
    // place.
    return reinterpret_cast<std::uint8_t*>(buffer.data());
}

// Runs the calls of one vector in order and remembers the first that fails.
struct Calls
{
    QString failedCall;
    Status error = Error::Ok;

    // Records only the first failing call and its status. Returning whether the call succeeded
    // lets the callers chain steps with && so that nothing runs after a failure.
    bool step(const char* call, Status status)
    {
        if (status != Error::Ok && failedCall.isEmpty()) {
            failedCall = call;
            error = status;
        }
        return status == Error::Ok;
    }
};

class KnownAnswer : public testing::TestWithParam<Vector>
{
protected:
    // The current vector's JSON fields.
    const QJsonObject& v() const { return GetParam().fields; }

    // Every key in the vector must be one this kind of check reads, so a new field in the data
    // cannot be ignored without notice.
    void expectFields(const QSet<QString>& allowed)
    {
        for (const QString& key : v().keys())
            EXPECT_TRUE(allowed.contains(key))
                << "field not checked by this test: " << key.toStdString();
    }

    // Compares the chain's result with "ok", which must be a JSON bool. On success "error" must be
    // null; on failure its hex code must equal the status of the first failing call.
    void expectOutcome(const Calls& run)
    {
        const bool ok = v().value("ok").toBool();
        EXPECT_TRUE(v().value("ok").isBool());
        EXPECT_EQ(run.error == Error::Ok, ok) << "failed call " << run.failedCall.toStdString()
                                              << " with 0x" << std::hex << run.error;
        if (ok)
            EXPECT_TRUE(v().value("error").isNull());
        else
            EXPECT_EQ(code(v().value("error")), std::optional(run.error));
        // failed_call is optional; when present it must be null on success or name the first
        // failing call.
        if (v().contains("failed_call")) {
            if (ok)
                EXPECT_TRUE(v().value("failed_call").isNull());
            else
                EXPECT_EQ(v().value("failed_call").toString(), run.failedCall);
        }
    }

    // Opens a verify-only context on the provider the vector names. A name other than "base" or
    // "enhanced" fails an expectation and then falls back to the base provider.
    std::unique_ptr<CryptoProvider> provider()
    {
        const QString which = v().value("provider").toString();
        EXPECT_TRUE(which == "base" || which == "enhanced") << "provider " << which.toStdString();
        std::unique_ptr<CryptoProvider> context;
        const QString name = which == "enhanced" ? EnhancedProviderName : BaseProviderName;
        EXPECT_EQ(CryptoProvider::acquireContext(context, {}, name, ProvRsaFull,
                                                 ContextFlag::VerifyContext),
                  Error::Ok);
        return context;
    }

    // Hash of the password, key derived from it.
    std::unique_ptr<CryptoKey> derive(CryptoProvider& context, Calls& run)
    {
        const std::uint32_t hashId = hashAlg(v().value("hash").toString());
        const std::uint32_t cipherId = cipherAlg(v().value("cipher").toString());
        EXPECT_NE(hashId, 0u) << "hash " << v().value("hash").toString().toStdString();
        EXPECT_NE(cipherId, 0u) << "cipher " << v().value("cipher").toString().toStdString();
        // derive_flags defaults to 0 when absent; when present it must parse as hex.
        const std::uint32_t flags = code(v().value("derive_flags")).value_or(0);
        EXPECT_TRUE(!v().contains("derive_flags") || code(v().value("derive_flags")).has_value());
        QByteArray password = hexField(v(), "password_hex");
        std::unique_ptr<CryptoHash> hash;
        std::unique_ptr<CryptoKey> key;
        // If createHash fails, && stops the chain before hash is dereferenced. key is only set by
        // deriveKey, so the caller tests it to see whether derivation got that far.
        run.step("CryptCreateHash", context.createHash(hashId, hash)) &&
            run.step("CryptHashData", hash->hashData(raw(password), password.size())) &&
            run.step("CryptDeriveKey", context.deriveKey(cipherId, *hash, flags, key));
        return key;
    }

    void checkHash();
    void checkKeyParams();
    void checkEncrypt();
};

// Fields shared by every kind of vector; each check adds its own and rejects anything else.
const QSet<QString> CommonFields = {"case_id", "kind",         "provider",    "hash",
                                    "cipher",  "password_hex", "input_hex",   "ok",
                                    "error",   "output_hex",   "roundtrip_ok"};

void KnownAnswer::checkHash()
{
    // Hash vectors have no cipher or password, so those common fields must be null.
    expectFields(CommonFields + QSet<QString>{"hash_size"});
    EXPECT_TRUE(v().value("cipher").isNull());
    EXPECT_TRUE(v().value("password_hex").isNull());
    EXPECT_TRUE(v().value("roundtrip_ok").isNull());
    auto context = provider();
    ASSERT_TRUE(context);
    Calls run;
    std::unique_ptr<CryptoHash> hash;
    QByteArray input = hexField(v(), "input_hex");
    // HashSize comes back as a four-byte value.
    std::uint8_t size[4] = {};
    std::uint32_t sizeLength = sizeof size;
    // 64 bytes is more than the digest of any of the four hashes; digestLength is cut to the real
    // digest size.
    QByteArray digest(64, '\0');
    std::uint32_t digestLength = digest.size();
    run.step("CryptCreateHash", context->createHash(hashAlg(v().value("hash").toString()), hash)) &&
        run.step("CryptHashData", hash->hashData(raw(input), input.size())) &&
        run.step("CryptGetHashParam", hash->getParam(HashParam::HashSize, size, sizeLength)) &&
        run.step("CryptGetHashParam",
                 hash->getParam(HashParam::HashVal, raw(digest), digestLength));
    expectOutcome(run);
    // The size and digest are compared only when every call succeeded.
    if (run.error != Error::Ok)
        return;
    EXPECT_EQ(bytes(size, sizeLength), dword(v().value("hash_size").toInt()));
    EXPECT_EQ(digest.left(digestLength).toHex(), v().value("output_hex").toString().toLatin1());
}

void KnownAnswer::checkKeyParams()
{
    // Key-parameter vectors have no data to encrypt, so input, output and round-trip fields must
    // be null.
    expectFields(CommonFields + QSet<QString>{"derive_flags", "failed_call", "key_params"});
    EXPECT_TRUE(v().value("input_hex").isNull());
    EXPECT_TRUE(v().value("output_hex").isNull());
    EXPECT_TRUE(v().value("roundtrip_ok").isNull());
    auto context = provider();
    ASSERT_TRUE(context);
    Calls run;
    const auto key = derive(*context, run);
    expectOutcome(run);
    const QJsonObject expected = v().value("key_params").toObject();
    // When derivation fails, key_params must contain only plaintextkeyblob_error, holding the same
    // status as the failed call.
    if (!key) {
        EXPECT_EQ(code(expected.value("plaintextkeyblob_error")), std::optional(run.error));
        EXPECT_EQ(expected.keys(), QStringList{"plaintextkeyblob_error"});
        return;
    }

    // Each parameter: its name in the vector, its identifier, and whether it is a number.
    struct Param
    {
        const char* name;
        std::uint32_t id;
        bool number;
    };
    // Kept in step with the vector's key_params names; a name missing here shows up below as an
    // unchecked parameter.
    const Param params[] = {{"algid", KeyParam::AlgId, true},
                            {"keylen_bits", KeyParam::KeyLen, true},
                            {"effective_keylen_bits", KeyParam::EffectiveKeyLen, true},
                            {"salt_hex", KeyParam::Salt, false},
                            {"mode", KeyParam::Mode, true},
                            {"mode_bits", KeyParam::ModeBits, true},
                            {"padding", KeyParam::Padding, true},
                            {"iv_hex", KeyParam::Iv, false},
                            {"blocklen_bits", KeyParam::BlockLen, true},
                            {"permissions", KeyParam::Permissions, true}};
    // Collects every name this check understands, so leftover keys in key_params can be reported.
    QSet<QString> seen;
    for (const Param& p : params) {
        SCOPED_TRACE(p.name);
        const QString errorName = QString(p.name) + "_error";
        seen << p.name << errorName;
        // Each parameter must appear under its own name or under its _error name.
        ASSERT_TRUE(expected.contains(p.name) || expected.contains(errorName)) << "missing";
        QByteArray value(64, '\0');
        std::uint32_t length = value.size();
        const Status status = key->getParam(p.id, raw(value), length);
        // If the vector gives an _error entry, the call's status must match that code and the
        // value is not compared.
        if (!expected.value(errorName).isUndefined() || expected.value(p.name).isNull()) {
            EXPECT_EQ(code(expected.value(errorName)), std::optional(status));
            continue;
        }
        ASSERT_EQ(status, Error::Ok);
        // Numeric parameters are compared with dword of the expected integer; salt and IV are
        // compared as raw hex bytes.
        const QByteArray wanted =
            p.number ? dword(expected.value(p.name).toInteger()) : hexField(expected, p.name);
        // Only the first length bytes are meaningful; the rest of the 64-byte buffer stays zero.
        EXPECT_EQ(value.left(length).toHex(), wanted.toHex());
    }

    seen << "plaintextkeyblob_hex"
         << "plaintextkeyblob_error";
    for (const QString& name : expected.keys())
        EXPECT_TRUE(seen.contains(name)) << "key parameter not checked: " << name.toStdString();
    std::uint32_t blobLength = 0;
    // A null buffer asks only for the blob's length, which then sizes the real export.
    ASSERT_EQ(key->exportPlainKey(nullptr, blobLength), Error::Ok);
    QByteArray blob(blobLength, '\0');
    const Status status = key->exportPlainKey(raw(blob), blobLength);
    // An export error, when the vector expects one, replaces the blob comparison.
    if (expected.contains("plaintextkeyblob_error"))
        EXPECT_EQ(code(expected.value("plaintextkeyblob_error")), std::optional(status));
    else
        EXPECT_EQ(blob.left(blobLength).toHex(),
                  expected.value("plaintextkeyblob_hex").toString().toLatin1());
}

void KnownAnswer::checkEncrypt()
{
    expectFields(CommonFields + QSet<QString>{"password_label", "input_label", "derive_flags",
                                              "variant", "buf_len", "failed_call", "data_len_out",
                                              "roundtrip_error"});
    // The labels only describe the vector; they are not checked beyond being strings when present.
    EXPECT_TRUE(v().value("password_label").isUndefined() ||
                v().value("password_label").isString());
    EXPECT_TRUE(v().value("input_label").isUndefined() || v().value("input_label").isString());
    const QByteArray input = hexField(v(), "input_hex");
    const QString variant = v().value("variant").toString();
    // A missing buf_len becomes -1 and stops the test here.
    const int bufferLength = v().value("buf_len").toInt(-1);
    ASSERT_GE(bufferLength, 0) << "buf_len";
    // "buf2n" vectors use a buffer twice the input length, and the only other variant allowed is
    // "buf_required".
    if (variant == "buf2n")
        EXPECT_EQ(bufferLength, 2 * input.size());
    else
        EXPECT_EQ(variant, "buf_required");

    auto context = provider();
    ASSERT_TRUE(context);
    Calls run;
    const auto key = derive(*context, run);
    QByteArray buffer(bufferLength, '\0');
    // Copies the input into the start of the zeroed buffer, cut short if the buffer is smaller.
    // For example, a 12-byte input under buf2n fills the first 12 of 24 bytes.
    buffer.replace(0, std::min<qsizetype>(input.size(), bufferLength), input.left(bufferLength));
    std::optional<std::uint32_t> dataLength;
    if (key) {
        // The length goes in as the plaintext size and comes out as the ciphertext size.
        std::uint32_t length = input.size();
        run.step("CryptEncrypt", key->encrypt(true, raw(buffer), length, bufferLength));
        // Set whenever encryption was attempted, even if it failed, so data_len_out is null only
        // when derivation failed.
        dataLength = length;
    }
    expectOutcome(run);
    const QJsonValue expectedLength = v().value("data_len_out");
    EXPECT_EQ(expectedLength.isNull() ? std::nullopt
                                      : std::optional<std::uint32_t>(expectedLength.toInt()),
              dataLength);
    // After a failure the vector must have no output and no round-trip result.
    if (run.error != Error::Ok) {
        EXPECT_TRUE(v().value("output_hex").isNull());
        EXPECT_TRUE(v().value("roundtrip_ok").isNull());
        EXPECT_TRUE(v().value("roundtrip_error").isNull());
        return;
    }
    const QByteArray output = buffer.left(*dataLength);
    EXPECT_EQ(output.toHex(), v().value("output_hex").toString().toLatin1());

    // Back through the same key, which starts afresh after a final block.
    QByteArray plain = output;
    std::uint32_t plainLength = plain.size();
    // Decrypts a copy in place with the same key, as a final call.
    const Status back = key->decrypt(true, raw(plain), plainLength);
    const bool roundTrip = back == Error::Ok && plain.left(plainLength) == input;
    // roundtrip_ok may be null; only a bool is compared.
    if (!v().value("roundtrip_ok").isNull()) {
        EXPECT_EQ(roundTrip, v().value("roundtrip_ok").toBool());
    }
    // A failed decrypt must match roundtrip_error, and a successful one needs that field absent or
    // null.
    EXPECT_EQ(code(v().value("roundtrip_error")),
              back == Error::Ok ? std::nullopt : std::optional(back));
}

// Fails when no vectors or broken lines were found, which would otherwise just leave the
// parameterised suite empty.
TEST(KnownAnswerFiles, HoldVectors)
{
    const Loaded& all = loaded();
    EXPECT_TRUE(all.problems.isEmpty()) << all.problems.join("\n").toStdString();
    EXPECT_FALSE(all.vectors.empty()) << "no vectors in " << vectorDir().toStdString()
                                      << " (ZRV_SOURCE_DIR must name the source tree)";
}

TEST_P(KnownAnswer, MatchesProvider)
{
    // Adds the vector's origin and case_id to every failure message.
    SCOPED_TRACE((GetParam().origin + " " + v().value("case_id").toString()).toStdString());
    const QString kind = v().value("kind").toString();
    if (kind == "hash")
        checkHash();
    else if (kind == "keyparams")
        checkKeyParams();
    else if (kind == "encrypt")
        checkEncrypt();
    else
        ADD_FAILURE() << "unknown kind " << kind.toStdString();
}

// Behaviour of the provider beyond the known answers.

std::unique_ptr<CryptoProvider> acquire(const char* name)
{
    // Verify-only context on the named provider; the test still goes on if acquisition fails.
    std::unique_ptr<CryptoProvider> context;
    EXPECT_EQ(
        CryptoProvider::acquireContext(context, {}, name, ProvRsaFull, ContextFlag::VerifyContext),
        Error::Ok);
    return context;
}

// Derives a key from the SHA-1 hash of the fixed password "pw", so repeated calls in one test give
// equal keys.
std::unique_ptr<CryptoKey> keyOf(CryptoProvider& context, std::uint32_t cipher,
                                 std::uint32_t flags = 0)
{
    std::unique_ptr<CryptoHash> hash;
    std::unique_ptr<CryptoKey> key;
    EXPECT_EQ(context.createHash(Alg::Sha1, hash), Error::Ok);
    EXPECT_EQ(hash->hashData(reinterpret_cast<const std::uint8_t*>("pw"), 2), Error::Ok);
    EXPECT_EQ(context.deriveKey(cipher, *hash, flags, key), Error::Ok);
    return key;
}

// Reads a four-byte parameter as a little-endian number; the top byte is widened before shifting
// so that shifting by 24 cannot overflow a signed int.
std::uint32_t param(const CryptoKey& key, std::uint32_t id)
{
    std::uint8_t value[4] = {};
    std::uint32_t length = sizeof value;
    EXPECT_EQ(key.getParam(id, value, length), Error::Ok);
    return value[0] | value[1] << 8 | value[2] << 16 | static_cast<std::uint32_t>(value[3]) << 24;
}

TEST(CryptoProviderTest, AcquireContextAnswersAsThePlatform)
{
    struct Case
    {
        QString name;
        std::uint32_t type, flags;
        Status status;
        bool context;
    };
    // Each case gives the expected status and whether a context object comes back; deleting a
    // keyset succeeds but returns no context.
    const Case cases[] = {
        {BaseProviderName, ProvRsaFull, ContextFlag::VerifyContext, Error::Ok, true},
        {EnhancedProviderName, ProvRsaFull, ContextFlag::VerifyContext, Error::Ok, true},
        {"", ProvRsaFull, ContextFlag::NewKeyset, Error::Ok, true},
        {"", ProvRsaFull, ContextFlag::DeleteKeyset, Error::Ok, false},
        {"Some Other Provider", ProvRsaFull, 0, Error::KeysetNotDef, false},
        {"", 24, ContextFlag::VerifyContext, Error::ProvTypeNotDef, false},
        {BaseProviderName, 24, ContextFlag::VerifyContext, Error::ProvTypeNoMatch, false},
        {BaseProviderName, ProvRsaFull, 0x1, Error::BadFlags, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CryptoProvider> context;
        EXPECT_EQ(CryptoProvider::acquireContext(context, {}, c.name, c.type, c.flags), c.status)
            << c.name.toStdString();
        EXPECT_EQ(bool(context), c.context) << c.name.toStdString();
    }
    std::unique_ptr<CryptoProvider> context;
    // An empty provider name with no flags must open the base provider.
    CryptoProvider::acquireContext(context, {}, "", ProvRsaFull, 0);
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->isEnhanced()); // the empty name is the base provider
}

TEST(CryptoProviderTest, HashStateAndBuffers)
{
    auto context = acquire(BaseProviderName);
    std::unique_ptr<CryptoHash> hash;
    // A cipher id is refused as a hash algorithm.
    EXPECT_EQ(context->createHash(Alg::Rc4, hash), Error::BadAlgId);
    ASSERT_EQ(context->createHash(Alg::Md5, hash), Error::Ok);
    std::uint8_t digest[16] = {};
    std::uint32_t length = 0;
    // A null buffer only reports the digest size, 16.
    EXPECT_EQ(hash->getParam(HashParam::HashVal, nullptr, length), Error::Ok);
    EXPECT_EQ(length, 16u);
    length = 8;
    // A buffer that is too small fails with MoreData and reports the size it needs.
    EXPECT_EQ(hash->getParam(HashParam::HashVal, digest, length), Error::MoreData);
    EXPECT_EQ(length, 16u);
    // Size queries do not finish the hash, so data can still be added.
    EXPECT_EQ(hash->hashData(reinterpret_cast<const std::uint8_t*>("abc"), 3),
              Error::Ok); // still open
    EXPECT_EQ(hash->getParam(HashParam::HashVal, digest, length), Error::Ok);
    EXPECT_EQ(bytes(digest, length).toHex(), "900150983cd24fb0d6963f7d28e17f72");
    // Reading the value finishes the hash; later data is refused.
    EXPECT_EQ(hash->hashData(reinterpret_cast<const std::uint8_t*>("d"), 1), Error::BadHashState);
    // Unknown parameter ids are refused with BadType.
    EXPECT_EQ(hash->getParam(3, digest, length), Error::BadType);
}

TEST(CryptoProviderTest, KeyLengthsAndSaltFromTheFlags)
{
    auto base = acquire(BaseProviderName);
    auto enhanced = acquire(EnhancedProviderName);
    std::unique_ptr<CryptoHash> hash;
    std::unique_ptr<CryptoKey> key;
    base->createHash(Alg::Md5, hash);
    // The key length in bits goes in the upper 16 bits of the flags; 128 bits is refused by the
    // base provider.
    EXPECT_EQ(base->deriveKey(Alg::Rc4, *hash, 128u << 16, key), Error::BadFlags);
    EXPECT_EQ(base->deriveKey(Alg::Rc4, *hash, 0x2, key), Error::BadFlags);
    EXPECT_EQ(base->deriveKey(Alg::Md5, *hash, 0, key), Error::BadAlgId);

    // NoSalt gives a zero-length salt.
    const auto unsalted = keyOf(*base, Alg::Rc4, KeyFlag::NoSalt | KeyFlag::Exportable);
    std::uint32_t length = 0;
    EXPECT_EQ(unsalted->getParam(KeyParam::Salt, nullptr, length), Error::Ok);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(param(*unsalted, KeyParam::Permissions), 0x3Fu);

    // 56 << 16 asks for a 56-bit key, which the enhanced provider gives as both the key length and
    // the effective length.
    const auto shorter = keyOf(*enhanced, Alg::Rc2, 56u << 16);
    EXPECT_EQ(param(*shorter, KeyParam::KeyLen), 56u);
    EXPECT_EQ(param(*shorter, KeyParam::EffectiveKeyLen), 56u);
    EXPECT_EQ(shorter->getParam(99, nullptr, length), Error::BadType);
}

TEST(CryptoProviderTest, EncryptReportsLengthsAndChainsBlocks)
{
    auto context = acquire(EnhancedProviderName);
    const auto key = keyOf(*context, Alg::TripleDes);
    std::uint32_t length = 5;
    // A null buffer asks for the ciphertext size: 5 bytes round up to one 8-byte block, and 8
    // bytes grow to 16 because a final call always adds padding.
    EXPECT_EQ(key->encrypt(true, nullptr, length, 0), Error::Ok);
    EXPECT_EQ(length, 8u);
    length = 8;
    EXPECT_EQ(key->encrypt(true, nullptr, length, 0), Error::Ok);
    EXPECT_EQ(length, 16u);

    QByteArray part(8, 'x');
    length = 5;
    // A non-final call must cover whole blocks; 5 bytes are refused.
    EXPECT_EQ(key->encrypt(false, raw(part), length, 8), Error::BadData);

    // Two calls, the first not final, give the bytes of one call over the whole.
    QByteArray whole = QByteArray(16, 'x') + QByteArray(8, '\0');
    length = 16;
    ASSERT_EQ(key->encrypt(true, raw(whole), length, whole.size()), Error::Ok);
    QByteArray first(8, 'x'), second = QByteArray(8, 'x') + QByteArray(8, '\0');
    length = 8;
    ASSERT_EQ(key->encrypt(false, raw(first), length, 8), Error::Ok);
    length = 8;
    ASSERT_EQ(key->encrypt(true, raw(second), length, 16), Error::Ok);
    EXPECT_EQ(first + second, whole);
}

// DES key on the base provider; 8 bytes encrypt to 16 with padding.
TEST(CryptoProviderTest, DecryptRefusesBadPaddingAndPartialBlocks)
{
    auto context = acquire(BaseProviderName);
    const auto key = keyOf(*context, Alg::Des);
    QByteArray data = QByteArray("12345678") + QByteArray(8, '\0');
    std::uint32_t length = 8;
    ASSERT_EQ(key->encrypt(true, raw(data), length, 16), Error::Ok);
    // Flipping one bit of the last block spoils the padding.
    data[15] = static_cast<char>(data[15] ^ 0x01); // the padding no longer reads
    EXPECT_EQ(key->decrypt(true, raw(data), length), Error::BadData);
    // 12 bytes are not a whole number of 8-byte blocks.
    length = 12;
    EXPECT_EQ(key->decrypt(true, raw(data), length), Error::BadData);
}

TEST(CryptoProviderTest, StreamStartsAfreshAfterTheFinalCall)
{
    auto context = acquire(BaseProviderName);
    const auto key = keyOf(*context, Alg::Rc4);
    QByteArray one("same text"), two("same text");
    std::uint32_t length = one.size();
    ASSERT_EQ(key->encrypt(true, raw(one), length, length), Error::Ok);
    // The second final call restarts the RC4 stream, so the same text gives the same ciphertext.
    ASSERT_EQ(key->encrypt(true, raw(two), length, length), Error::Ok);
    EXPECT_EQ(one, two);
    EXPECT_NE(one, QByteArray("same text"));
}

TEST(CryptoProviderTest, RandomBytesFromTheSystem)
{
    auto context = acquire(BaseProviderName);
    QByteArray a(64, '\0'), b(64, '\0');
    EXPECT_EQ(context->genRandom(raw(a), a.size()), Error::Ok);
    EXPECT_EQ(context->genRandom(raw(b), b.size()), Error::Ok);
    EXPECT_NE(a, b);
    EXPECT_NE(a, QByteArray(64, '\0'));
    // A null buffer with a nonzero length is refused.
    EXPECT_EQ(context->genRandom(nullptr, 4), Error::InvalidParameter);
}

// One test per loaded vector, named by the unique name testName produced.
INSTANTIATE_TEST_SUITE_P(CryptoApi, KnownAnswer, testing::ValuesIn(loaded().vectors),
                         [](const testing::TestParamInfo<Vector>& info) {
                             return info.param.name.toStdString();
                         });
// An empty vector directory is not a googletest error here; HoldVectors reports it instead.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KnownAnswer);

} // namespace
