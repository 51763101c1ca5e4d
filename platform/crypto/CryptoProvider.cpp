/*
 * Implements the provider context. acquireContext checks the flags, the provider name and the
 * type, and yields a base or an enhanced context. deriveKey looks up the key length through
 * keyBits and stretches the hash value to that many bytes through keyMaterial. It then hands the
 * bytes, any salt and the flags to a CryptoKey as its Material. The enhanced flag fixed at
 * acquisition is the only state a context keeps, and it decides which ciphers and lengths keyBits
 * allows.
 */
#include "crypto/CryptoProvider.h"

#include <cerrno>
#include <optional>
#include <sys/random.h>

namespace zrv::crypt {
namespace {

// Any bit of flags outside this set makes acquireContext fail with BadFlags, before the name or
// the type is looked at.
constexpr std::uint32_t KnownContextFlags = ContextFlag::NewKeyset | ContextFlag::DeleteKeyset |
                                            ContextFlag::MachineKeyset | ContextFlag::Silent |
                                            ContextFlag::VerifyContext;
// deriveKey checks only the lower 16 bits of its flags against this set; the upper 16 bits carry
// the key length and go to keyBits instead.
constexpr std::uint32_t KnownKeyFlags = KeyFlag::Exportable | KeyFlag::NoSalt;
// The base provider's RC2 and RC4 keys carry this many zero salt bytes.
constexpr qsizetype BaseSaltBytes = 11;

// The key length in bits that a provider gives the cipher, or nothing when it does
// not offer the cipher or that length. requested 0 asks for the default.
std::optional<std::uint32_t> keyBits(std::uint32_t algId, bool enhanced, std::uint32_t requested)
{
    // RC2 and RC4 take any multiple of 8 from 40 up to the provider's maximum. For example, 48 is
    // allowed on both providers, while 64 fails on the base provider (above 56) and passes on the
    // enhanced one.
    switch (algId) {
    case Alg::Rc2:
    case Alg::Rc4: {
        const std::uint32_t maximum = enhanced ? 128 : 56;
        if (requested == 0)
            return enhanced ? 128 : 40;
        if (requested < 40 || requested > maximum || requested % 8 != 0)
            return std::nullopt;
        return requested;
    }
    // A DES key is always 64 bits, so 8 key bytes, whether 56 or 64 is asked.
    case Alg::Des:
        // Counted with the parity bits.
        if (requested == 0 || requested == 56 || requested == 64)
            return 64;
        return std::nullopt;
    // Two-key triple DES exists only on the enhanced provider; 112 and 128 both resolve to 128
    // bits, which is 16 key bytes.
    case Alg::TripleDes112:
        if (!enhanced)
            return std::nullopt;
        if (requested == 0 || requested == 112 || requested == 128)
            return 128;
        return std::nullopt;
    case Alg::TripleDes:
        if (!enhanced)
            return std::nullopt;
        if (requested == 0 || requested == 168 || requested == 192)
            return 192;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A cipher is offered exactly when its default length resolves. So triple DES on the base provider
// is not offered, and deriveKey reports it as BadAlgId rather than BadFlags.
bool isOffered(std::uint32_t algId, bool enhanced)
{
    return keyBits(algId, enhanced, 0).has_value();
}

// When the key needs more bytes than the hash has: the hash of 64 bytes of 0x36 and of
// 64 bytes of 0x5C, each XOR the hash value, one after the other.
QByteArray keyMaterial(CryptoHash& hash, qsizetype keyBytes)
{
    // A key no longer than the hash value takes its leading bytes. For example, a 5-byte key from
    // a 20-byte SHA-1 value uses bytes 0 to 4. A 24-byte triple-DES key from SHA-1 instead takes
    // the first 24 of the 40 bytes of the two digests.
    const QByteArray value = hash.value();
    if (keyBytes <= value.size())
        return value.left(keyBytes);
    QByteArray inner(64, '\x36');
    QByteArray outer(64, '\x5C');
    for (qsizetype i = 0; i < value.size(); ++i) {
        inner[i] = static_cast<char>(inner[i] ^ value[i]);
        outer[i] = static_cast<char>(outer[i] ^ value[i]);
    }
    QByteArray material = hash.digestOf(inner) + hash.digestOf(outer);
    // The pads and the joined digests hold bytes derived from the key, so they are wiped before
    // their buffers are released.
    explicit_bzero(inner.data(), static_cast<std::size_t>(inner.size()));
    explicit_bzero(outer.data(), static_cast<std::size_t>(outer.size()));
    QByteArray key = material.left(keyBytes);
    explicit_bzero(material.data(), static_cast<std::size_t>(material.size()));
    return key;
}

} // namespace

Status CryptoProvider::acquireContext(std::unique_ptr<CryptoProvider>& context,
                                      const QString& /*container*/, const QString& providerName,
                                      std::uint32_t providerType, std::uint32_t flags)
{
    // context is emptied first, so every failing return below leaves the caller with no context.
    context.reset();
    if (flags & ~KnownContextFlags)
        return Error::BadFlags;
    bool enhanced = false;
    // An empty name selects the base provider. Any name other than the two known ones fails with
    // KeysetNotDef before the type is checked.
    if (providerName == QLatin1String(EnhancedProviderName))
        enhanced = true;
    else if (!providerName.isEmpty() && providerName != QLatin1String(BaseProviderName))
        return Error::KeysetNotDef;
    // Which error a wrong type gives depends on whether a provider name was passed.
    if (providerType != ProvRsaFull)
        return providerName.isEmpty() ? Error::ProvTypeNotDef : Error::ProvTypeNoMatch;
    // Containers hold nothing, so DeleteKeyset has nothing to remove; it reports success and
    // leaves context empty.
    if (!(flags & ContextFlag::DeleteKeyset))
        context.reset(new CryptoProvider(enhanced));
    return Error::Ok;
}

Status CryptoProvider::createHash(std::uint32_t algId, std::unique_ptr<CryptoHash>& hash) const
{
    // CryptoHash::create decides which hash algorithms exist; an empty result becomes BadAlgId.
    hash = CryptoHash::create(algId);
    return hash ? Error::Ok : Error::BadAlgId;
}

Status CryptoProvider::deriveKey(std::uint32_t algId, CryptoHash& hash, std::uint32_t flags,
                                 std::unique_ptr<CryptoKey>& key) const
{
    key.reset();
    // An unoffered cipher is BadAlgId. An offered one with a length it does not allow, or with
    // unknown low flags, is BadFlags. For example, flags 0x00800001 on the base provider ask for
    // an exportable 128-bit key, and keyBits refuses 128.
    if (!isOffered(algId, m_enhanced))
        return Error::BadAlgId;
    const std::optional<std::uint32_t> bits = keyBits(algId, m_enhanced, flags >> 16);
    if (!bits || (flags & 0xFFFF & ~KnownKeyFlags))
        return Error::BadFlags;

    CryptoKey::Material material;
    material.algId = algId;
    // The byte count is bits / 8: the base default of 40 bits gives 5 key bytes, and triple DES's
    // 192 bits give 24.
    material.key = keyMaterial(hash, *bits / 8);
    material.effectiveBits = *bits;
    material.exportable = flags & KeyFlag::Exportable;
    // Only RC2 and RC4 keys of the base provider get the zero salt, and NoSalt waives it; enhanced
    // keys never carry salt.
    const bool takesSalt = algId == Alg::Rc2 || algId == Alg::Rc4;
    if (takesSalt && !m_enhanced && !(flags & KeyFlag::NoSalt))
        material.salt = QByteArray(BaseSaltBytes, '\0');
    key = std::make_unique<CryptoKey>(std::move(material));
    return Error::Ok;
}

Status CryptoProvider::genRandom(std::uint8_t* data, std::uint32_t length) const
{
    // A null buffer is accepted only for a length of zero, which then succeeds without a call.
    if (!data && length > 0)
        return Error::InvalidParameter;
    std::uint32_t done = 0;
    // getrandom may return fewer bytes than asked, so the loop continues from done until the
    // buffer is full. An interrupted call is retried, and any other error returns Fail with the
    // buffer partly filled.
    while (done < length) {
        const ssize_t got = getrandom(data + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error::Fail;
        }
        done += static_cast<std::uint32_t>(got);
    }
    return Error::Ok;
}

} // namespace zrv::crypt
