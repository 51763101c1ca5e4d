#pragma once

#include "crypto/CryptoProvider.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

namespace zrv {

// The setup program's cipher and hash service: one provider context, a password, an
// input and an output buffer. RC4, the unpadded Base64 and the hex conversions work
// without a provider. Failures are raised as ComError (number, source, description).
//
// Byte arrays of this class carry one spare element: an array holding n bytes is a
// QByteArray of size n + 1, the bytes at 0 .. n-1 and a zero at n (its "upper bound"
// is n). A QByteArray of size 0 or 1 counts as empty. Text and bytes convert one
// character per byte through the ANSI code page.
//
// The default password (used when no password is set and UseDefaultPWD holds) is the
// machine profile's Crypto/DefaultPassword, 40 hex digits of 20 bytes.
class clsCryptoAPI
{
public:
    static constexpr std::int32_t ErrInvalidCipher = static_cast<std::int32_t>(0x80040209);
    static constexpr std::int32_t ErrNoProvider = static_cast<std::int32_t>(0x8004020A);
    static constexpr std::int32_t ErrEncrypt = static_cast<std::int32_t>(0x80040205);
    static constexpr std::int32_t ErrDecrypt = static_cast<std::int32_t>(0x80040206);
    static constexpr std::int32_t ErrInvalidHash = static_cast<std::int32_t>(0x8004020E);
    static constexpr std::int32_t ErrInvalidHex = static_cast<std::int32_t>(0x80040214);

    clsCryptoAPI();
    ~clsCryptoAPI();
    clsCryptoAPI(const clsCryptoAPI&) = delete;
    clsCryptoAPI& operator=(const clsCryptoAPI&) = delete;

    // Stored as text: trailing blank bytes are lost.
    void setInputData(const QByteArray& data);
    QByteArray OutputData() const;
    void setEnhancedProvider(bool enhanced) { m_enhancedProvider = enhanced; }
    void setUseDefaultPWD(bool useDefault) { m_useDefaultPassword = useDefault; }
    // Replaces the password with the array's bytes and erases the caller's array; an
    // empty array loads the default password when UseDefaultPWD holds.
    void setPassword(QByteArray& password);
    QByteArray Password() const;

    // intHashChoice 1 MD5, 2 MD4, 3 MD2, 4 SHA-1. Hex digits are upper case whatever
    // blnCaseSensitive says. A failing provider call gives the empty text.
    QString CreateHash(const QString& strInText, int intHashChoice, bool blnConvertToHex,
                       bool blnAppendPassword, bool blnCaseSensitive);
    // Random bytes from the operating system laid over the machine entropy text.
    QString CreateRandom(std::int32_t lngDataLength, bool blnRetExactLength, bool blnConvertToHex,
                         bool blnUseUppercase);
    QString CreateSaltValue(std::int32_t lngReturnLength, bool blnLetttersOnly);

    // intHashType as CreateHash; intCipherType 1 RC4, 2 RC2, 3 DES, 4 triple DES,
    // 5 two-key triple DES (4 and 5 with the enhanced provider only).
    bool Encrypt(int intHashType, int intCipherType);
    bool Decrypt(int intHashType, int intCipherType);

    QString ByteArrayToString(const QByteArray& arByte) const;
    QByteArray StringToByteArray(const QString& varInput) const;
    // Two upper-case digits a character, whatever blnRetUppercase says.
    QString ConvertStringToHex(const QString& strInput, bool blnRetUppercase) const;
    // Raises ErrInvalidHex for an odd length or a character that is not a hex digit.
    QString ConvertStringFromHex(const QString& strHex) const;

    // The RC4 stream over ANSI codes; the same call decrypts. An empty key is an invalid call.
    QString RC4(const QString& inp, const QString& key) const;
    // Base64 without "=" padding or line breaks.
    QString base64_encode(const QString& DecryptedText) const;
    // Characters outside the alphabet, "=" and missing ones have no value.
    QString base64_decode(const QString& text) const;

private:
    bool GetProvider();
    std::uint32_t GetCipherType(int intCipherType) const;
    bool CryptoEncrypt(int intHashType, int intCipherType);
    bool CryptoDecrypt(int intHashType, int intCipherType);

    // The algorithm identifiers (hash, cipher), with the provider held; raises as `source`.
    std::pair<std::uint32_t, std::uint32_t> checkRequest(int intHashType, int intCipherType,
                                                         const QString& source);
    // The key from the password's hash; null on any failure.
    std::unique_ptr<crypt::CryptoKey> deriveKey(std::uint32_t hashId, std::uint32_t cipherId);
    // The password text's bytes, the default password loaded first where it serves.
    QByteArray passwordBytes();
    void clearPassword();

    std::unique_ptr<crypt::CryptoProvider> m_provider;
    bool m_enhancedProvider = false;
    bool m_useDefaultPassword = true;
    QByteArray m_password; // the bytes, without the spare element
    QString m_input;
    QByteArray m_output; // the bytes, without the spare element
};

} // namespace zrv
