#pragma once

#include "crypto/CryptoHash.h"
#include "crypto/CryptoKey.h"
#include "crypto/CryptoTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace zrv::crypt {

// A context of the base or the enhanced provider. Both give the platform's bytes for
// every hash, key derivation, cipher and padding; they differ in the ciphers and key
// lengths they offer. Key containers hold nothing: every key is a session key.
class CryptoProvider
{
public:
    // providerName: BaseProviderName, EnhancedProviderName, or empty for the base
    // provider; providerType ProvRsaFull; flags of ContextFlag. DeleteKeyset
    // succeeds and leaves `context` empty.
    static Status acquireContext(std::unique_ptr<CryptoProvider>& context, const QString& container,
                                 const QString& providerName, std::uint32_t providerType,
                                 std::uint32_t flags);

    bool isEnhanced() const { return m_enhanced; }

    Status createHash(std::uint32_t algId, std::unique_ptr<CryptoHash>& hash) const;
    // Keys the cipher algId from the hash's value (which finishes the hash). flags:
    // KeyFlag bits, and a key length in bits in the upper 16 bits (0: the default).
    Status deriveKey(std::uint32_t algId, CryptoHash& hash, std::uint32_t flags,
                     std::unique_ptr<CryptoKey>& key) const;
    // Random bytes from the operating system over the whole buffer.
    Status genRandom(std::uint8_t* data, std::uint32_t length) const;

private:
    explicit CryptoProvider(bool enhanced) : m_enhanced(enhanced) {}

    bool m_enhanced;
};

} // namespace zrv::crypt
