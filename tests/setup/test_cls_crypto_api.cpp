/*
 * Exercises clsCryptoAPI through its public calls: the number, source and description of each
 * ComError it raises, the RC4 and unpadded base64 text helpers, hex and byte-array conversions,
 * random salts and strings, provider hashes, and password-based encryption. The fixture's helpers
 * build a separate object for each direction, so decryption can only succeed from the password and
 * the hash and cipher numbers, not from state left behind by Encrypt. Plaintexts carry one
 * trailing NUL byte, which is why decrypted output is compared with the input plus '\0'. The
 * TestMachine member supplies the machine profile that the default password is read from.
 */
#include "clsCryptoAPI.h"
#include "com/ComError.h"
#include "machine/MachineProfile.h"
#include "support/QtPrinters.h"
#include "support/TestMachine.h"

#include <functional>
#include <gtest/gtest.h>

using zrv::clsCryptoAPI;
using zrv::ComError;

namespace {

// Separator between the summary line and the detail line of the expected error descriptions.
const QString CrLf = "\r\n";

class CryptoApiTest : public testing::Test
{
protected:
    // Encrypts `input`, then decrypts the output on a second object; returns the ciphertext.
    QByteArray roundTrip(const QByteArray& input, int hash, int cipher, bool enhanced,
                         const QByteArray& password)
    {
        clsCryptoAPI forward;
        forward.setEnhancedProvider(enhanced);
        setPassword(forward, password);
        // StringToByteArray appends a NUL, so the bytes encrypted are the input plus one zero
        // byte.
        forward.setInputData(forward.StringToByteArray(QString::fromLatin1(input)));
        EXPECT_TRUE(forward.Encrypt(hash, cipher));
        const QByteArray cipherText = forward.OutputData();

        // A fresh object, so nothing from the encrypting object can help the decryption.
        clsCryptoAPI back;
        back.setEnhancedProvider(enhanced);
        setPassword(back, password);
        back.setInputData(cipherText);
        EXPECT_TRUE(back.Decrypt(hash, cipher));
        EXPECT_EQ(back.OutputData(), input + '\0');
        return cipherText;
    }

    static void setPassword(clsCryptoAPI& crypto, const QByteArray& password)
    {
        // setPassword empties the array it is given, so a local copy is passed. An empty password
        // becomes a lone NUL, which the object replaces with the default password.
        QByteArray array = password + '\0';
        crypto.setPassword(array);
    }

    // Encrypts once and returns the output without checking the result. With no password given,
    // setPassword is never called and the object keeps its default.
    static QByteArray encrypted(const QByteArray& input, int hash, int cipher, bool enhanced,
                                const QByteArray& password = {})
    {
        clsCryptoAPI crypto;
        crypto.setEnhancedProvider(enhanced);
        if (!password.isEmpty())
            setPassword(crypto, password);
        // Same NUL-terminated form that roundTrip produces, so both helpers encrypt identical
        // bytes.
        crypto.setInputData(input + '\0');
        crypto.Encrypt(hash, cipher);
        return crypto.OutputData();
    }

    zrv::test::TestMachine m_machine;
};

struct ErrorCase
{
    const char* name;
    std::function<void(clsCryptoAPI&)> call;
    // Kept unsigned so it can be written in hex; it is cast to a signed 32-bit value before being
    // compared with ComError::number.
    std::uint32_t number;
    QString source;
    QString description;
};

TEST_F(CryptoApiTest, RaisesTheErrorsOfItsTable)
{
    const QString cannotEncrypt =
        "Could not encrypt data" + CrLf + "A critical error ocurred during the encryption process.";
    const ErrorCase cases[] = {
        {"unknown hash type on encrypt", [](clsCryptoAPI& c) { c.Encrypt(5, 1); }, 0x8004020E,
         "clsCryptoAPI:CryptoEncrypt",
         "Invalid hash type specified" + CrLf + "This option is not supported."},
        {"unknown hash type on decrypt", [](clsCryptoAPI& c) { c.Decrypt(0, 1); }, 0x8004020E,
         "clsCryptoAPI:CryptoDecrypt",
         "Invalid hash type specified" + CrLf + "This option is not supported."},
        {"triple DES on the base provider", [](clsCryptoAPI& c) { c.Encrypt(1, 4); }, 0x80040209,
         "clsCryptoAPI:GetCipherType",
         "Invalid encryption type specified" + CrLf +
             "Default provider does not support cipher selected."},
        {"unknown cipher on the enhanced provider",
         [](clsCryptoAPI& c) {
             // Must come before the call; a new object starts on the base provider, as the triple
             // DES case relies on.
             c.setEnhancedProvider(true);
             c.Decrypt(1, 6);
         },
         0x80040209, "clsCryptoAPI:GetCipherType",
         "Invalid encryption type specified" + CrLf +
             "Enhanced provider does not support cipher selected."},
        {"block cipher with three bytes",
         [](clsCryptoAPI& c) {
             // Four bytes, including the NUL.
             c.setInputData(QByteArray("abc", 4));
             c.Encrypt(1, 2);
         },
         0x80040205, "clsCryptoAPI:CryptoEncrypt", cannotEncrypt},
        {"block cipher with no bytes", [](clsCryptoAPI& c) { c.Encrypt(4, 3); }, 0x80040205,
         "clsCryptoAPI:CryptoEncrypt", cannotEncrypt},
        {"ciphertext that is not whole blocks",
         [](clsCryptoAPI& c) {
             // Eleven bytes, which cannot be split into whole cipher blocks.
             c.setInputData(QByteArray("abcdefghij", 11));
             c.Decrypt(1, 3);
         },
         0x80040206, "clsCryptoAPI:CryptoDecrypt",
         "Could not decrypt data" + CrLf +
             "A critical error ocurred during the decryption process."},
        {"hex text of odd length", [](clsCryptoAPI& c) { c.ConvertStringFromHex("414"); },
         0x80040214, "clsCryptoAPI:ConvertStringFromHex Method", "Not a valid hex string"},
        {"hex text with a non-hex digit", [](clsCryptoAPI& c) { c.ConvertStringFromHex("4G"); },
         0x80040214, "clsCryptoAPI:ConvertStringFromHex Method", "Not a valid hex string"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so the provider switch made in one case cannot leak into the
        // next.
        clsCryptoAPI crypto;
        try {
            c.call(crypto);
            // Reached only when the call returns without throwing.
            ADD_FAILURE() << "no error raised";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), static_cast<std::int32_t>(c.number));
            EXPECT_LT(e.number(), 0); // object-defined errors are negative 32-bit numbers
            EXPECT_EQ(e.source(), c.source);
            EXPECT_EQ(e.description(), c.description);
        }
    }
}

TEST_F(CryptoApiTest, Rc4MatchesPublishedVectorsAndUndoesItself)
{
    struct Case
    {
        QString key, plain, cipherHex;
    };
    const Case cases[] = {{"Key", "Plaintext", "BBF316E8D940AF0AD3"},
                          {"Wiki", "pedia", "1021BF0420"},
                          {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"}};
    const clsCryptoAPI crypto;
    for (const Case& c : cases) {
        // RC4 returns text holding one byte per character; ConvertStringToHex turns it into the
        // hex digits compared below.
        const QString cipher = crypto.RC4(c.plain, c.key);
        EXPECT_EQ(crypto.ConvertStringToHex(cipher, true), c.cipherHex);
        // Encrypting again with the same key restores the plaintext.
        EXPECT_EQ(crypto.RC4(cipher, c.key), c.plain);
    }
    // A key longer than the 256 places of the key schedule uses its first 256 characters.
    const QString longKey = QString("k").repeated(256);
    EXPECT_EQ(crypto.RC4("text", longKey + "ignored"), crypto.RC4("text", longKey));
    // An empty key raises a ComError and gives no text.
    EXPECT_THROW(crypto.RC4("text", ""), ComError);
}

TEST_F(CryptoApiTest, UnpaddedBase64)
{
    const clsCryptoAPI crypto;
    const std::pair<QString, QString> encodings[] = {{"", ""},
                                                     {"a", "YQ"},
                                                     {"ab", "YWI"},
                                                     {"abc", "YWJj"},
                                                     {QString::fromUtf8("\xC3\xA9"), "6Q"}};
    for (const auto& [text, encoded] : encodings) {
        EXPECT_EQ(crypto.base64_encode(text), encoded);
        EXPECT_EQ(crypto.base64_decode(encoded), text);
    }
    // Trailing '=' signs are accepted but not required when decoding.
    EXPECT_EQ(crypto.base64_decode("YWJj===="), "abc");
    EXPECT_EQ(crypto.base64_decode("YWI="), "ab");
    EXPECT_EQ(crypto.base64_decode("YQ=="), "a");
}

TEST_F(CryptoApiTest, HexAndByteArrayConversions)
{
    const clsCryptoAPI crypto;
    // Each character becomes two hex digits, including control characters and characters above
    // 0x7F.
    EXPECT_EQ(crypto.ConvertStringToHex(QString("\nA") + QChar(0xFF), false), "0A41FF");
    // Lower-case hex digits are accepted.
    EXPECT_EQ(crypto.ConvertStringFromHex("0a41ff"), QString("\nA") + QChar(0xFF));
    EXPECT_EQ(crypto.ConvertStringFromHex("412020"), "A"); // trailing blanks are removed
    EXPECT_EQ(crypto.ConvertStringFromHex(""), "");

    // StringToByteArray always appends one NUL, even to an empty string.
    EXPECT_EQ(crypto.StringToByteArray("ab"), QByteArray("ab\0", 3));
    EXPECT_EQ(crypto.StringToByteArray(""), QByteArray(1, '\0'));
    // ByteArrayToString drops the final NUL and any trailing blanks, but leading blanks survive.
    EXPECT_EQ(crypto.ByteArrayToString(QByteArray("ab \0", 4)), "ab");
    EXPECT_EQ(crypto.ByteArrayToString(QByteArray(" a\0", 3)), " a");
    EXPECT_EQ(crypto.ByteArrayToString(QByteArray(1, '\0')), "");
    EXPECT_EQ(crypto.ByteArrayToString({}), "");
}

TEST_F(CryptoApiTest, SaltOfLettersOnly)
{
    clsCryptoAPI crypto;
    // The second argument limits the salt to ASCII letters.
    const QString salt = crypto.CreateSaltValue(20, true);
    ASSERT_EQ(salt.size(), 20);
    for (QChar c : salt)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << salt.toStdString();
}

TEST_F(CryptoApiTest, RandomHexInTheCaseAskedFor)
{
    clsCryptoAPI crypto;
    const QString upper = crypto.CreateRandom(16, true, true, true);
    const QString lower = crypto.CreateRandom(16, true, true, false);
    EXPECT_EQ(upper.size(), 16);
    EXPECT_EQ(lower.size(), 16);
    EXPECT_EQ(upper, upper.toUpper());
    EXPECT_EQ(lower, lower.toLower());
    // Two random 16-digit strings are very unlikely to be equal, so a repeat would mean the
    // randomness is not fresh.
    EXPECT_NE(crypto.CreateRandom(16, true, true, true), upper);
}

TEST_F(CryptoApiTest, HashesWithTheProvider)
{
    clsCryptoAPI crypto;
    EXPECT_EQ(crypto.CreateHash("abc", 1, true, false, false), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(crypto.CreateHash("abc", 4, true, false, true),
              "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // An id the provider refuses gives an empty string, not an error.
    EXPECT_EQ(crypto.CreateHash("abc", 9, true, false, false), ""); // the provider refuses: empty
    // Appending the default password is hashing the text followed by it.
    EXPECT_EQ(crypto.CreateHash("abc", 1, true, true, false),
              crypto.CreateHash("abcZorva!Inside#2003-k7", 1, true, false, false));
}

TEST_F(CryptoApiTest, MatchesTheProvidersKnownAnswers)
{
    // The service's own call (buffer of twice the input) gives the providers' bytes.
    EXPECT_EQ(encrypted("hello world!", 1, 1, true, "password").toHex(),
              "809d47511a7b128e0354c34000");
    EXPECT_EQ(encrypted("hello world!", 1, 2, false, "password").toHex(),
              "512e101fdcaacb682af71a2c2b9c8f3300");
}

TEST_F(CryptoApiTest, EveryCipherRoundTripsWithTheDefaultAndASetPassword)
{
    const QByteArray input = "Zorva credential: user@example.org";
    for (bool enhanced : {false, true}) {
        // The base provider accepts ciphers 1 to 3 and the enhanced one 1 to 5; the error table
        // shows cipher 4 refused on the base provider.
        for (int cipher = 1; cipher <= (enhanced ? 5 : 3); ++cipher) {
            for (int hash = 1; hash <= 4; ++hash) {
                SCOPED_TRACE(testing::Message() << "enhanced " << enhanced << " cipher " << cipher
                                                << " hash " << hash);
                const QByteArray withDefault = roundTrip(input, hash, cipher, enhanced, {});
                const QByteArray withOwn = roundTrip(input, hash, cipher, enhanced, "s3cret pass");
                // A different password must change the ciphertext; this checks that setPassword
                // really replaces the default.
                EXPECT_NE(withDefault, withOwn);
            }
        }
    }
}

TEST_F(CryptoApiTest, DefaultPasswordComesFromTheMachineProfile)
{
    const QByteArray byDefault = encrypted("some secret text", 1, 2, false);
    EXPECT_EQ(byDefault, encrypted("some secret text", 1, 2, false, "Zorva!Inside#2003-k7"));

    // The profile holds the password as hex text; the check below shows that the key uses the
    // decoded bytes.
    m_machine.machine().profile().setValue(zrv::MachineProfile::DefaultPassword,
                                           "00112233445566778899AABBCCDDEEFF00112233");
    const QByteArray changed = encrypted("some secret text", 1, 2, false);
    EXPECT_NE(changed, byDefault);
    EXPECT_EQ(changed, encrypted("some secret text", 1, 2, false,
                                 QByteArray::fromHex("00112233445566778899AABBCCDDEEFF00112233")));
}

TEST_F(CryptoApiTest, WithoutDefaultPasswordTheEmptyPasswordServes)
{
    clsCryptoAPI crypto;
    // With the default turned off, the empty password stays a lone NUL instead of being replaced.
    crypto.setUseDefaultPWD(false);
    crypto.setInputData("some secret text" + QByteArray(1, '\0'));
    ASSERT_TRUE(crypto.Encrypt(1, 1));
    EXPECT_NE(crypto.OutputData(), encrypted("some secret text", 1, 1, false));
    EXPECT_EQ(crypto.Password(), QByteArray(1, '\0'));
}

TEST_F(CryptoApiTest, PasswordIsTakenOverAndTheCallersCopyErased)
{
    clsCryptoAPI crypto;
    QByteArray password("secret\0", 7);
    crypto.setPassword(password);
    // The object takes over the caller's bytes and leaves the caller's array empty.
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(crypto.Password(), QByteArray("secret\0", 7));

    QByteArray empty(1, '\0');
    crypto.setPassword(empty); // the default password replaces it
    EXPECT_EQ(crypto.Password(), QByteArray("Zorva!Inside#2003-k7\0", 21));
}

TEST_F(CryptoApiTest, TrailingBlanksOfTheInputAreLost)
{
    clsCryptoAPI crypto;
    crypto.setInputData(QByteArray("abcd  \0", 7));
    ASSERT_TRUE(crypto.Encrypt(1, 1));
    // Five output bytes are "abcd" and the NUL; the two blanks before the NUL are dropped before
    // encryption.
    EXPECT_EQ(crypto.OutputData().size(), 5);
}

} // namespace
