/*
 * Checks the setup program's language files in the source tree, one XML dictionary per language
 * for each of FREE and PREMIUM. readDictionary walks a file with a depth counter and collects the
 * declared encoding, the listed languages, every entry name in order and a lower-cased map of the
 * entries' texts. decode then turns a text into what the program would show, or reports that the
 * lookup would fail. The parameterised test fills placeholders for a profile on port 5555 before
 * parsing, then checks the required keys, the help link, the brand names and the per-domain words.
 * The plain test compares the raw files' key lists with one another.
 */
#include "MailBrands.h"
#include "Placeholders.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace zrv::service;
using zrv::ServiceProfile;

namespace {

// Every key that a page, message or shortcut of the setup program looks up.
const QStringList RequiredKeys = {"appname",
                                  "SysTrayAppTitle",
                                  "SysTrayMenuMyDrive",
                                  "lblHelp",
                                  "lblHelpLink",
                                  "lblWelcome",
                                  "lblSignUp",
                                  "lblSetup",
                                  "lblSuccess",
                                  "btonNext",
                                  "btonBack",
                                  "btonCancel",
                                  "btoncancel",
                                  "btonInstallNow",
                                  "btonLater",
                                  "btonRestartNow",
                                  "LblWelcomeDear",
                                  "LblWelcomeInfo",
                                  "lbl_email",
                                  "lbl_password",
                                  "SignupInfo",
                                  "SignupSecure",
                                  "signup_tips",
                                  "msgEmailError",
                                  "connectionFailed",
                                  "msgBoxAccountNotFound",
                                  "msgBoxServerNotFound",
                                  "msgBoxFileNotFound",
                                  "cancelZorvaInsideDesc",
                                  "CdRelease_2_title",
                                  "CdRelease_2_caption1",
                                  "CdRelease_2_caption2",
                                  "CdRelease_2_caption3",
                                  "CdRelease_2_wait",
                                  "CdRelease_2_instFinish",
                                  "CdRelease_loading",
                                  "CdRelease_3_title",
                                  "CdRelease_3_case1",
                                  "CdRelease_3_descCase1",
                                  "CdRelease_3_case2",
                                  "CdRelease_3_descCase2",
                                  "CdRelease_3_Clickhere",
                                  "CdRelease_3_buttonFree",
                                  "CdRelease_3_buttonMax",
                                  "CdRelease_3_buttonPersonal",
                                  "CdRelease_3_buttonTrial",
                                  "CdRelease_3_tips",
                                  "frmRegistrationTitle",
                                  "CdRelease_6_title",
                                  "CdRelease_6_desc",
                                  "CdRelease_6_instZI",
                                  "CdRelease_6_continue",
                                  "SetupCaptionOption1",
                                  "SetupCaptionOption2",
                                  "SetupCaptionOption3",
                                  "setupLabelMoreInfo",
                                  "SetupLabelOption1",
                                  "SetupLabelOption2",
                                  "SetupLabelOption3",
                                  "SetupLabelQuestion1",
                                  "SetupLabelQuestion2",
                                  "SetupChoosePath1",
                                  "SetupChoosePath2",
                                  "SetupLabelInfo",
                                  "Installinprogress",
                                  "Installfinish",
                                  "SucessFullCongratulations",
                                  "SucessFullInfo",
                                  "SetupLabelShorcutEdrive",
                                  "SetupLabelShorcutZiLive",
                                  "zorvamaxcouk"};

// One parsed language file. keys keeps every entry name in document order, duplicates included, so
// the tests can spot a repeated key and compare key order between files; words serves lookups that
// ignore case.
struct Dictionary
{
    // Encoding named by the XML declaration, as the reader reports it.
    QString encoding;
    // Names of the child elements of the languages element, in document order.
    QStringList languages;
    QMap<QString, QString> words; // lower-cased key -> text as parsed; the first entry wins
    QStringList keys;
};

// Path of one dictionary, rooted at the directory named by ZRV_SOURCE_DIR; the tests pass FREE or
// PREMIUM as type.
QString sourceFile(const QString& language, const QString& type)
{
    return qEnvironmentVariable("ZRV_SOURCE_DIR") + "/service/data/published/setup/lang/" +
           language + "/" + type + "/outlookIntegration.xml";
}

// Works from start and end events. depth counts open elements, depthInEntries holds the depth of
// the root entries element while it is open and -1 otherwise, and each direct child of that
// element is an entry. Character data is added to value only while an entry name is held. The
// entry is stored when its own end tag arrives at depthInEntries + 1, so the text of elements
// nested inside an entry also lands in its value.
Dictionary readDictionary(const QByteArray& bytes)
{
    Dictionary dictionary;
    QXmlStreamReader xml(bytes);
    int depthInEntries = -1;
    int depth = 0;
    QString key;
    QString value;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartDocument())
            dictionary.encoding = xml.documentEncoding().toString();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"outlookIntegration")
                depthInEntries = depth;
            else if (depthInEntries > 0 && depth == depthInEntries + 1)
                key = xml.name().toString();
            // readNextStartElement also consumes the end tag of languages, so the main loop gets
            // no end event for it; the decrement below stands in for that event and keeps depth in
            // step.
            if (xml.name() == u"languages") {
                while (xml.readNextStartElement()) {
                    dictionary.languages << xml.name().toString();
                    xml.skipCurrentElement();
                }
                --depth;
            }
        } else if (xml.isEndElement()) {
            // Only the entry's own end tag stores it; the end tag of a nested element is deeper
            // and leaves key and value in place.
            if (!key.isEmpty() && depth == depthInEntries + 1) {
                dictionary.keys << key;
                // Keys fold to lower case, so two entries that differ only in case share one slot
                // and the first text wins: if btonCancel comes before btoncancel, both lookups
                // return btonCancel's text.
                if (!dictionary.words.contains(key.toLower()))
                    dictionary.words.insert(key.toLower(), value);
                key.clear();
                value.clear();
            }
            // The root's end tag closes the entries scope, so later elements are not read as
            // entries.
            if (depth == depthInEntries)
                depthInEntries = -1;
            --depth;
        } else if (xml.isCharacters() && !key.isEmpty()) {
            value += xml.text();
        }
    }
    // A parse error fails the test, but the partial dictionary is still returned, so the checks
    // that follow report on what was read.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return dictionary;
}

// Code page 1252 from 128 to 159; the rest of the page is Latin-1.
QChar ansi(int code)
{
    static const char16_t high[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Codes from 128 to 159 index the table, so code 130 reads high[2]; any other code becomes the
    // code point of the same number. decode only passes codes from 0 to 255.
    return code >= 128 && code < 160 ? QChar(high[code - 128]) : QChar(code);
}

// The lookup's decoding, written again from its description: false where a
// lookup would fail.
bool decode(const QString& text, QString* out)
{
    // Blank text passes through as decodable; the test then fails it for being empty.
    if (text.trimmed().isEmpty()) {
        *out = text;
        return true;
    }
    // First pass: the text is split at each '&', and each piece is read as an entity name up to
    // its first ';' followed by plain text. The named entities below and decimal references become
    // their character. Any other piece is kept without its '&', so an unknown &rsquo; survives as
    // rsquo;, which the test's leftover pattern reports.
    QString joined;
    for (const QString& piece : text.split(QLatin1Char('&'))) {
        const qsizetype semicolon = piece.indexOf(QLatin1Char(';'));
        const QString name = piece.left(semicolon + 1);
        const QString rest = piece.mid(semicolon + 1);
        if (semicolon < 0)
            joined += piece;
        else if (name == "nbsp;")
            joined += " " + rest;
        else if (name == "quot;")
            joined += "\"" + rest;
        else if (name == "amp;")
            joined += "&" + rest;
        else if (name == "lt;")
            joined += "<" + rest;
        else if (name == "gt;")
            joined += ">" + rest;
        else if (piece.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // Only decimal digits between '#' and ';' are read: &#233; gives 233, while a
            // hexadecimal &#xE9; fails toInt and makes the whole text undecodable, as does any
            // code above 255.
            const int code = piece.mid(1, semicolon - 1).toInt(&ok);
            if (!ok || code < 0 || code > 255)
                return false;
            joined += ansi(code) + rest;
        } else
            joined += piece;
    }
    // Runs after the first pass, so an escaped break also works: a value read as &lt;br&gt;
    // becomes <br> above and then CR LF here.
    joined.replace("<br>", "\r\n");
    // Position i names the character 160 + i, so nbsp is 160, copy is 169 and yuml is 255; each
    // "-" only holds the place of a code that has no name here.
    static const QStringList latin1Names =
        QString(
            "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg "
            "plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 "
            "iquest "
            "Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave "
            "Iacute "
            "Icirc Iuml - Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc "
            "Uuml "
            "Yacute - szlig agrave aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc "
            "euml "
            "igrave iacute icirc iuml eth ntilde ograve oacute ocirc otilde ouml divide oslash "
            "ugrave "
            "uacute ucirc uuml yacute thorn yuml")
            .split(' ');
    // Second pass, for entities that the first pass produced from &amp;: a value read as
    // &amp;quot; becomes &quot; above and a double quote here.
    joined.replace("&quot;", "\"")
        .replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&trade;", QChar(0x2122));
    // Likewise &amp;copy; becomes &copy; in the first pass and then the character at index 9, code
    // 169.
    for (int i = 0; i < latin1Names.size(); ++i)
        joined.replace("&" + latin1Names[i] + ";", QChar(160 + i));
    *out = joined;
    return true;
}

// A domain as a user might type it; its dictionary key is the domain with the dots removed.
struct DomainKey
{
    QString typedDomain;
    QString word; // what the word must be, with the profile's port
};

// Two fixed entries, then a free and a premium entry for each language, taken from its mail brand.
// The expected words come from the profile, so they carry whatever port the profile was given.
QList<DomainKey> domainKeys(const ServiceProfile& profile)
{
    QList<DomainKey> keys = {{"zorva.at", profile.authority(profile.mailDomain("german"))},
                             {"zorvamax.at", profile.premiumAuthority("at")}};
    for (const QString& language : ServiceProfile::languages()) {
        const MailBrand& brand = mailBrand(language);
        const QString country = ServiceProfile::countryOfLanguage(language);
        keys.append({brand.freeDomain, profile.authority(profile.mailDomain(language))});
        keys.append({brand.premiumDomain, profile.premiumAuthority(country)});
    }
    return keys;
}

// Each case pairs a language with a file type.
class DictionaryFiles : public ::testing::TestWithParam<std::tuple<QString, QString>>
{
};

} // namespace

TEST_P(DictionaryFiles, HoldEveryKeyInTextsThatDecode)
{
    const auto [language, type] = GetParam();
    QFile file(sourceFile(language, type));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // The placeholders are filled from a default profile on port 5555 before parsing, so the link
    // and domain words below can be compared with values that hold that port.
    ServiceProfile profile = ServiceProfile::defaults();
    profile.setPort(5555);
    const Dictionary dictionary = readDictionary(Placeholders(profile).fill(file.readAll()));

    EXPECT_TRUE(dictionary.encoding == "UTF-8" || dictionary.encoding == "ISO-8859-1");
    EXPECT_EQ(dictionary.languages, ServiceProfile::languages());
    // Equal sizes mean that no name appears twice; names that differ only in case count as
    // different here.
    EXPECT_EQ(dictionary.keys.size(),
              QSet<QString>(dictionary.keys.begin(), dictionary.keys.end()).size())
        << "a key is written twice";
    for (const QString& key : RequiredKeys) {
        // A missing key reads as empty text, which decodes but then fails the emptiness check.
        const QString text = dictionary.words.value(key.toLower());
        QString shown;
        ASSERT_TRUE(decode(text, &shown)) << key.toStdString();
        EXPECT_FALSE(shown.trimmed().isEmpty()) << key.toStdString();
        if (key == "CdRelease_2_caption2") // that page turns "rsquo;" into an apostrophe
            shown.replace("rsquo;", "'");
        if (key != "lblHelpLink") {
            // Flags a raw &, < or >, an unfilled {{ placeholder, or lower-case letters before a
            // ';', which is an entity that lost its '&'. The help link is exempt because it is
            // compared whole below.
            static const QRegularExpression leftover(QStringLiteral("[&<>]|\\{\\{|[a-z]+;"));
            EXPECT_FALSE(leftover.match(shown).hasMatch())
                << key.toStdString() << ": " << shown.toStdString();
        }
    }
    QString shown;
    ASSERT_TRUE(decode(dictionary.words.value("msgboxaccountnotfound"), &shown));
    EXPECT_TRUE(shown.contains("\r\n")) << "messages break their lines";
    // The link must be the language's help page on the profile's host, with port 5555 filled in.
    EXPECT_EQ(dictionary.words.value("lblhelplink"),
              "https://mail.zorva.co.uk.localhost:5555/app/zorvainside/help/" + language + ".html");
    const QString brand = mailBrand(language).productName;
    EXPECT_EQ(dictionary.words.value("appname"), brand);
    EXPECT_EQ(dictionary.words.value("systrayapptitle"), brand);

    for (const DomainKey& domain : domainKeys(profile)) {
        // Removing the dots gives the key: a typed domain x.y looks up the key xy.
        const QString key = QString(domain.typedDomain).remove(QLatin1Char('.'));
        const QString word = dictionary.words.value(key);
        EXPECT_EQ(word, domain.word) << key.toStdString();
        // The setup program calls an account premium when its word says "premium".
        EXPECT_EQ(word.contains("premium"), domain.typedDomain.contains("max"))
            << key.toStdString();
    }
}

// Two cases per language, named <language>_FREE and <language>_PREMIUM.
INSTANTIATE_TEST_SUITE_P(AllLanguages, DictionaryFiles,
                         ::testing::Combine(::testing::ValuesIn(ServiceProfile::languages()),
                                            ::testing::Values("FREE", "PREMIUM")),
                         [](const auto& info) {
                             return std::get<0>(info.param).toStdString() + "_" +
                                    std::get<1>(info.param).toStdString();
                         });

// Reads the raw files, with no placeholders filled. Each file must list the same keys in the same
// order as the first file read, and at least one file must declare ISO-8859-1.
TEST(Dictionaries, EveryFileHasTheSameKeysAndOneIsLatin1)
{
    QStringList firstKeys;
    QSet<QString> encodings;
    for (const QString& language : ServiceProfile::languages()) {
        for (const char* type : {"FREE", "PREMIUM"}) {
            QFile file(sourceFile(language, type));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const Dictionary dictionary = readDictionary(file.readAll());
            encodings << dictionary.encoding;
            // The first file with keys sets the reference, so its own comparison always passes.
            if (firstKeys.isEmpty())
                firstKeys = dictionary.keys;
            EXPECT_EQ(dictionary.keys, firstKeys) << file.fileName().toStdString();
        }
    }
    EXPECT_TRUE(encodings.contains("ISO-8859-1"));
}
