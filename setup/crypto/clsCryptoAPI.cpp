/*
 * Implements clsCryptoAPI on top of the crypt provider wrappers. Encrypt and Decrypt go through
 * checkRequest, which validates the hash and cipher numbers and acquires the provider once. They
 * then call deriveKey, which hashes the password bytes into a key, and finally turn m_input into
 * m_output within one buffer. The password, the input text and the temporary buffers holding
 * passwords or data are zeroed by the wipe helpers before release. Text crosses to bytes one
 * character per byte through the ANSI code page, and arrays handed to callers carry the spare
 * element added by withSpare.
 */
#include "clsCryptoAPI.h"

#include "SystemInformation.h"
#include "com/ComError.h"
#include "crypto/CryptoArcfour.h"
#include "machine/AnsiCodePage.h"
#include "machine/Machine.h"
#include "machine/MachineProfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zrv {
namespace {

using namespace crypt;

const QString CrLf = QStringLiteral("\r\n");
constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype DefaultPasswordBytes = 20;

// Maps the caller's hash number to an algorithm identifier; 0 marks an unknown number, which
// checkRequest raises as ErrInvalidHash.
std::uint32_t hashIdOf(int hashType)
{
    switch (hashType) {
    case 1:
        return Alg::Md5;
    case 2:
        return Alg::Md4;
    case 3:
        return Alg::Md2;
    case 4:
        return Alg::Sha1;
    default:
        return 0;
    }
}

std::uint8_t* raw(QByteArray& bytes)
{
    return reinterpret_cast<std::uint8_t*>(bytes.data());
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString& text)
{
    if (!text.isEmpty())
        text.fill(QChar(0));
    text.clear();
}

// Strips only space characters, not tabs or other whitespace; for example, "ab  " gives "ab".
QString trimRightBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char(' '))
        ++start;
    return trimRightBlanks(text.mid(start));
}

// The data bytes of an array with a spare element, and back.
QByteArray dataOf(const QByteArray& array)
{
    // A size of 0 or 1 holds no data bytes; a size-4 array yields its first 3 bytes.
    return array.size() > 1 ? array.left(array.size() - 1) : QByteArray();
}

QByteArray withSpare(const QByteArray& bytes)
{
    return bytes + '\0';
}

// Empty text counts as hex; only the ASCII digits and a-f or A-F pass.
bool isHexText(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
}

QByteArray defaultPassword()
{
    // The profile value must be exactly 40 hex digits (20 bytes); anything else, an empty value
    // included, raises InvalidProcedureCall.
    const QString hex = Machine::current().profile().value(MachineProfile::DefaultPassword);
    if (hex.size() != 2 * DefaultPasswordBytes || !isHexText(hex))
        throw ComError(VbError::InvalidProcedureCall, "clsCryptoAPI",
                       "The machine profile's default password is not 40 hex digits.");
    return QByteArray::fromHex(hex.toLatin1());
}

int base64Value(const QString& text, qsizetype i)
{
    if (i >= text.size() || text[i].unicode() > 127)
        return -1;
    // strchr also matches the terminating zero, so a NUL character is turned away by the *found
    // test instead of getting the value 64.
    const char* found = std::strchr(Base64Alphabet, text[i].toLatin1());
    return found && *found ? static_cast<int>(found - Base64Alphabet) : -1;
}

} // namespace

clsCryptoAPI::clsCryptoAPI() = default;

clsCryptoAPI::~clsCryptoAPI()
{
    // The password, input and output are all zeroed before the members are destroyed.
    clearPassword();
    wipe(m_input);
    wipe(m_output);
}

void clsCryptoAPI::setInputData(const QByteArray& data)
{
    // The spare element is dropped and trailing blanks are trimmed, so "ab " plus its spare
    // element is stored as "ab".
    m_input = ByteArrayToString(data);
}

QByteArray clsCryptoAPI::OutputData() const
{
    return withSpare(m_output);
}

void clsCryptoAPI::setPassword(QByteArray& password)
{
    clearPassword();
    // With UseDefaultPWD off, an empty array leaves the password cleared.
    if (password.size() > 1) {
        m_password = dataOf(password);
        wipe(password);
    } else if (m_useDefaultPassword) {
        m_password = defaultPassword();
    }
}

QByteArray clsCryptoAPI::Password() const
{
    return withSpare(m_password);
}

void clsCryptoAPI::clearPassword()
{
    wipe(m_password);
}

bool clsCryptoAPI::GetProvider()
{
    // An enhanced request tries only the enhanced provider. Otherwise the base provider is tried
    // with a verify-only context, then the default provider with a new key set.
    if (m_enhancedProvider)
        return CryptoProvider::acquireContext(m_provider, {}, EnhancedProviderName, ProvRsaFull,
                                              ContextFlag::VerifyContext) == Error::Ok;
    if (CryptoProvider::acquireContext(m_provider, {}, BaseProviderName, ProvRsaFull,
                                       ContextFlag::VerifyContext) == Error::Ok)
        return true;
    return CryptoProvider::acquireContext(m_provider, {}, {}, ProvRsaFull,
                                          ContextFlag::NewKeyset) == Error::Ok;
}

std::uint32_t clsCryptoAPI::GetCipherType(int intCipherType) const
{
    static const std::uint32_t ciphers[] = {Alg::Rc4, Alg::Rc2, Alg::Des, Alg::TripleDes,
                                            Alg::TripleDes112};
    // The base provider offers only the first three ciphers; for example, 4 (triple DES) without
    // the enhanced provider raises ErrInvalidCipher.
    const int offered = m_enhancedProvider ? 5 : 3;
    if (intCipherType < 1 || intCipherType > offered)
        throw ComError(ErrInvalidCipher, "clsCryptoAPI:GetCipherType",
                       "Invalid encryption type specified" + CrLf +
                           (m_enhancedProvider
                                ? "Enhanced provider does not support cipher selected."
                                : "Default provider does not support cipher selected."));
    return ciphers[intCipherType - 1];
}

std::pair<std::uint32_t, std::uint32_t>
clsCryptoAPI::checkRequest(int intHashType, int intCipherType, const QString& source)
{
    // The checks run in this order: hash number, cipher number, then the provider, which is
    // acquired once and kept in m_provider for later calls.
    const std::uint32_t hashId = hashIdOf(intHashType);
    if (hashId == 0)
        throw ComError(ErrInvalidHash, source,
                       "Invalid hash type specified" + CrLf + "This option is not supported.");
    const std::uint32_t cipherId = GetCipherType(intCipherType);
    if (!m_provider && !GetProvider())
        throw ComError(ErrNoProvider, source, "Could not aquire provider handle");
    return {hashId, cipherId};
}

QByteArray clsCryptoAPI::passwordBytes()
{
    // The default password is loaded into m_password, so it stays for later calls until it is
    // replaced or cleared.
    if (m_password.isEmpty() && m_useDefaultPassword)
        m_password = defaultPassword();
    // This goes through ByteArrayToString, so trailing blank bytes of the password are not hashed:
    // "pw  " hashes as "pw".
    QString text = ByteArrayToString(withSpare(m_password));
    QByteArray bytes = ansi::fromUnicode(text);
    wipe(text);
    return bytes;
}

std::unique_ptr<CryptoKey> clsCryptoAPI::deriveKey(std::uint32_t hashId, std::uint32_t cipherId)
{
    QByteArray password;
    // A malformed default password raises here; the raise becomes a null key, which the caller
    // reports as its own encrypt or decrypt error.
    try {
        password = passwordBytes();
    } catch (const ComError&) {
        return nullptr;
    }
    std::unique_ptr<CryptoHash> hash;
    std::unique_ptr<CryptoKey> key;
    // Each step runs only if the one before it succeeded; the password bytes are zeroed whatever
    // the outcome.
    const bool derived =
        m_provider->createHash(hashId, hash) == Error::Ok &&
        hash->hashData(raw(password), static_cast<std::uint32_t>(password.size())) == Error::Ok &&
        m_provider->deriveKey(cipherId, *hash, 0, key) == Error::Ok;
    wipe(password);
    return derived ? std::move(key) : nullptr;
}

bool clsCryptoAPI::Encrypt(int intHashType, int intCipherType)
{
    return CryptoEncrypt(intHashType, intCipherType);
}

bool clsCryptoAPI::Decrypt(int intHashType, int intCipherType)
{
    return CryptoDecrypt(intHashType, intCipherType);
}

bool clsCryptoAPI::CryptoEncrypt(int intHashType, int intCipherType)
{
    const QString source = QStringLiteral("clsCryptoAPI:CryptoEncrypt");
    // The output is cleared first, so a raised error leaves it empty.
    wipe(m_output);
    const auto [hashId, cipherId] = checkRequest(intHashType, intCipherType, source);
    const auto key = deriveKey(hashId, cipherId);
    QByteArray buffer = ansi::fromUnicode(m_input);
    const auto length = static_cast<std::uint32_t>(buffer.size());
    // Doubles the buffer so the key is told it holds 2 * length bytes; dataLength comes back as
    // the encrypted length, which is what is kept. For example, 10 input bytes give a 20-byte
    // buffer.
    buffer.append(QByteArray(buffer.size(), '\0'));
    std::uint32_t dataLength = length;
    if (!key || key->encrypt(true, raw(buffer), dataLength, 2 * length) != Error::Ok) {
        wipe(buffer);
        throw ComError(ErrEncrypt, source,
                       "Could not encrypt data" + CrLf +
                           "A critical error ocurred during the encryption process.");
    }
    m_output = buffer.left(dataLength);
    wipe(buffer);
    return true;
}

bool clsCryptoAPI::CryptoDecrypt(int intHashType, int intCipherType)
{
    const QString source = QStringLiteral("clsCryptoAPI:CryptoDecrypt");
    wipe(m_output);
    const auto [hashId, cipherId] = checkRequest(intHashType, intCipherType, source);
    const auto key = deriveKey(hashId, cipherId);
    QByteArray buffer = ansi::fromUnicode(m_input);
    // Decrypts in place: dataLength goes in as the input size and comes back as the plain size
    // kept in m_output.
    auto dataLength = static_cast<std::uint32_t>(buffer.size());
    if (!key || key->decrypt(true, raw(buffer), dataLength) != Error::Ok) {
        wipe(buffer);
        throw ComError(ErrDecrypt, source,
                       "Could not decrypt data" + CrLf +
                           "A critical error ocurred during the decryption process.");
    }
    m_output = buffer.left(dataLength);
    wipe(buffer);
    return true;
}

QString clsCryptoAPI::CreateHash(const QString& strInText, int intHashChoice, bool blnConvertToHex,
                                 bool blnAppendPassword, bool /*blnCaseSensitive*/)
{
    if (!m_provider && !GetProvider())
        throw ComError(ErrNoProvider, "clsCryptoAPI:CreateHash Method",
                       "Could not aquire provider handle");
    QString text = strInText;
    // The appended text is the set password, else the default password's bytes as untrimmed text,
    // else a fresh 20-letter salt, so in that last case new random letters are hashed on each
    // call.
    if (blnAppendPassword) {
        if (!m_password.isEmpty())
            text += ByteArrayToString(withSpare(m_password));
        else if (m_useDefaultPassword)
            text += ansi::toUnicode(defaultPassword());
        else
            text += CreateSaltValue(20, true);
    }
    QByteArray bytes = ansi::fromUnicode(text);
    wipe(text);
    std::unique_ptr<CryptoHash> hash;
    // An unknown intHashChoice passes identifier 0 to createHash instead of raising; either call
    // failing gives the empty text.
    const bool hashed =
        m_provider->createHash(hashIdOf(intHashChoice), hash) == Error::Ok &&
        hash->hashData(raw(bytes), static_cast<std::uint32_t>(bytes.size())) == Error::Ok;
    wipe(bytes);
    if (!hashed)
        return {};
    const QString digest = ansi::toUnicode(hash->value());
    // Without hex, trailing blank bytes of the digest are trimmed, so the text can be shorter than
    // the digest.
    return blnConvertToHex ? ConvertStringToHex(digest, true) : trimRightBlanks(digest);
}

QString clsCryptoAPI::CreateRandom(std::int32_t lngDataLength, bool blnRetExactLength,
                                   bool blnConvertToHex, bool blnUseUppercase)
{
    const QString source = QStringLiteral("clsCryptoAPI:CreateRandom Method");
    if (lngDataLength < 0)
        throw ComError(VbError::InvalidProcedureCall, source, "Invalid procedure call or argument");
    if (!m_provider && !GetProvider())
        throw ComError(ErrNoProvider, source, "Could not aquire provider handle");
    // The buffer is the entropy text followed by lngDataLength blanks. Its first lngDataLength
    // bytes are replaced by random bytes, whatever lies beyond them stays, and blanks at either
    // end are trimmed below.
    QByteArray buffer = ansi::fromUnicode(machineEntropyText()) + QByteArray(lngDataLength, ' ');
    if (m_provider->genRandom(raw(buffer), static_cast<std::uint32_t>(lngDataLength)) != Error::Ok)
        return {};
    QString result = trimBlanks(ansi::toUnicode(buffer));
    if (blnConvertToHex) {
        result = ConvertStringToHex(result, blnUseUppercase);
        // ConvertStringToHex always gives upper case, so lower case is made here.
        if (!blnUseUppercase)
            result = result.toLower();
    }
    // With hex on, the exact length cuts digits, not bytes: 8 characters hold 4 bytes' worth.
    return blnRetExactLength ? result.left(lngDataLength) : result;
}

QString clsCryptoAPI::CreateSaltValue(std::int32_t lngReturnLength, bool blnLetttersOnly)
{
    // Takes the exact-length random text and then trims blanks from both ends, so it can come out
    // shorter than requested.
    if (!blnLetttersOnly)
        return trimBlanks(CreateRandom(lngReturnLength, true, false, true));
    QString salt;
    for (std::int32_t i = 0; i < lngReturnLength; ++i) {
        // Codes 91 to 96 lie between 'Z' and 'a'; adding 9 moves them to 'd' through 'i', so every
        // character is a letter.
        int code = static_cast<int>(randomBetween(65, 122));
        if (code >= 91 && code <= 96)
            code += 9;
        salt += QChar(code);
    }
    return trimBlanks(salt);
}

QString clsCryptoAPI::ByteArrayToString(const QByteArray& arByte) const
{
    return trimRightBlanks(ansi::toUnicode(dataOf(arByte)));
}

QByteArray clsCryptoAPI::StringToByteArray(const QString& varInput) const
{
    return withSpare(ansi::fromUnicode(varInput));
}

QString clsCryptoAPI::ConvertStringToHex(const QString& strInput, bool /*blnRetUppercase*/) const
{
    return QString::fromLatin1(ansi::fromUnicode(strInput).toHex().toUpper());
}

QString clsCryptoAPI::ConvertStringFromHex(const QString& strHex) const
{
    // Empty text passes and gives empty text; "4120" decodes to "A " and returns "A" after the
    // trim.
    if (strHex.size() % 2 != 0 || !isHexText(strHex))
        throw ComError(ErrInvalidHex, "clsCryptoAPI:ConvertStringFromHex Method",
                       "Not a valid hex string");
    return trimRightBlanks(ansi::toUnicode(QByteArray::fromHex(strHex.toLatin1())));
}

QString clsCryptoAPI::RC4(const QString& inp, const QString& key) const
{
    if (key.isEmpty())
        throw ComError(VbError::InvalidProcedureCall, "clsCryptoAPI:RC4",
                       "Invalid procedure call or argument");
    // The key and the input go to arcfour as ANSI bytes, and the result bytes come back as ANSI
    // text.
    return ansi::toUnicode(arcfour(ansi::fromUnicode(key), ansi::fromUnicode(inp)));
}

QString clsCryptoAPI::base64_encode(const QString& DecryptedText) const
{
    return QString::fromLatin1(
        ansi::fromUnicode(DecryptedText).toBase64(QByteArray::OmitTrailingEquals));
}

QString clsCryptoAPI::base64_decode(const QString& text) const
{
    QByteArray out;
    // Reads four positions at a time, and positions past the end have no value. For example, "QQ"
    // gives v = {16, 16, -1, -1}, so only the first byte is emitted: (16 * 4 + 16 / 16) % 256 =
    // 65, 'A'.
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const int v[4] = {base64Value(text, i), base64Value(text, i + 1), base64Value(text, i + 2),
                          base64Value(text, i + 3)};
        // A symbol without a value emits nothing itself and counts as 0 in its neighbour's byte.
        const auto at = [&v](int k) { return std::max(v[k], 0); };
        if (v[1] >= 0)
            out += static_cast<char>((at(0) * 4 + at(1) / 16) % 256);
        if (v[2] >= 0)
            out += static_cast<char>((at(1) * 16 + at(2) / 4) % 256);
        if (v[3] >= 0)
            out += static_cast<char>((at(2) * 64 + at(3)) % 256);
    }
    return ansi::toUnicode(out);
}

} // namespace zrv
