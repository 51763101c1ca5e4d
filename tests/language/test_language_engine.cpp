/*
 * Checks LanguageEngine with a dictionary on the test machine's disk. The tests cover lookups
 * compared with a document-order walk, decoded texts, errors from bad numeric references,
 * unreadable or missing files, language lists and selection, UTF-8 and Latin-1 input, external
 * entities, saving to a special folder and reading it back, and language identifiers. The fixture
 * creates C:\dict inside the machine; writeDictionary writes outlookIntegration.xml there and
 * returns the Windows-style folder path the engine takes.
 */
#include "EntityDecoding.h"
#include "LanguageEngine.h"
#include "com/ComError.h"
#include "machine/MachineProfile.h"
#include "support/LocalHttpServer.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

#include <QFile>
#include <QSet>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace zrv;
namespace fs = std::filesystem;

namespace {

// Keys that repeat in other letter cases, across two outlookIntegration elements, one
// nested in another element and one with a namespace prefix.
const char TrickyDictionary[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionnary>
  <setting><languages><french/><english/></languages></setting>
  <outlookIntegration>
    <appname>Zorva Inside</appname>
    <APPNAME>second</APPNAME>
    <lblWelcome>  two  spaces  </lblWelcome>
    <joined>he<b>ll</b>o</joined>
    <x:prefixed xmlns:x="urn:x">by local name</x:prefixed>
    <Ébauche>first accented</Ébauche>
    <lineBreak>a&lt;br&gt;b</lineBreak>
    <cafe>Caf&amp;amp;eacute;</cafe>
    <cafeDropped>Caf&amp;eacute;</cafeDropped>
    <tom>Tom &amp; Jerry</tom>
    <eacute>&amp;#233;</eacute>
    <spaces>   </spaces>
    <empty/>
  </outlookIntegration>
  <page>
    <outlookIntegration>
      <AppName>third</AppName>
      <éBAUCHE>second accented</éBAUCHE>
      <later>from the second list</later>
    </outlookIntegration>
  </page>
</Dictionnary>
)";

// The list also has keys stored only in another letter case, the prefixed name in full, the empty
// key, the element name itself, and "b", which is a grandchild and so not a direct entry.
const char* const TrickyKeys[] = {
    "appname",    "APPNAME", "AppName",
    "lblwelcome", "joined",  "prefixed",
    "x:prefixed", "ÉBAUCHE", "ébauche",
    "lineBreak",  "cafe",    "cafeDropped",
    "tom",        "eacute",  "spaces",
    "empty",      "later",   "LATER",
    "missing",    "",        "outlookIntegration",
    "b",
};

// What a lookup answers when it walks the selection in document order every time.
QString walkedWord(const XmlDocument& doc, const QString& key)
{
    // Takes only direct children of each outlookIntegration element, compares local names in lower
    // case and returns the first match in document order, decoded. "AppName" therefore gives
    // "Zorva Inside", and "x:prefixed" gives nothing because the local name is "prefixed".
    for (const XmlNode& node : doc.selectNodes(QStringLiteral("//outlookIntegration/*")))
        if (node.localName().toLower() == key.toLower())
            return decodeDictionaryText(node.text());
    return {};
}

class LanguageEngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Creates C:\dict inside the machine.
        m_machine.machine();
        fs::create_directories(m_machine.machine().mapPath(QStringLiteral("C:\\")) / "dict");
    }

    // Writes the dictionary file into C:\dict\ and returns that folder as the engine takes it.
    QString writeDictionary(const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(
            (m_machine.machine().mapPath(QStringLiteral("C:\\dict")) / "outlookIntegration.xml")
                .string()));
        // Truncate keeps a shorter rewrite from leaving the tail of an earlier file, as in the
        // loop over broken files.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return QStringLiteral("C:\\dict\\");
    }

    test::TestMachine m_machine;
    MessageBoxRecorder m_messages;
    LanguageEngine m_engine;
};

std::int32_t errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ComError& error) {
        return error.number();
    }
    return 0;
}

} // namespace

// Runs every tricky key through both the engine and walkedWord and expects the same answer, so the
// engine's lookup agrees with a plain walk.
TEST_F(LanguageEngineTest, IndexedLookupAnswersAsTheDocumentOrderWalk)
{
    m_engine.initLanguageFromHD(writeDictionary(TrickyDictionary));
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QString::fromUtf8(TrickyDictionary)));
    for (const char* key : TrickyKeys) {
        const QString k = QString::fromUtf8(key);
        EXPECT_EQ(m_engine.getWord(k), walkedWord(doc, k)) << key;
    }
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(LanguageEngineTest, AnswersTheFileTextsDecoded)
{
    m_engine.initLanguageFromHD(writeDictionary(TrickyDictionary));
    // Texts are not trimmed. "joined" gathers the text of its child element. "later" comes from
    // the second outlookIntegration element. The & in "tom" is dropped, leaving two spaces.
    const std::pair<const char*, const char16_t*> cases[] = {
        {"APPNAME", u"Zorva Inside"},
        {"lblWelcome", u"  two  spaces  "},
        {"joined", u"hello"},
        {"prefixed", u"by local name"},
        {"ébauche", u"first accented"},
        {"lineBreak", u"a\r\nb"},
        {"cafe", u"Caf\u00E9"},
        {"cafeDropped", u"Cafeacute;"},
        {"tom", u"Tom  Jerry"},
        {"eacute", u"\u00E9"},
        {"spaces", u"   "},
        {"later", u"from the second list"},
        {"missing", u""},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(m_engine.getWord(QString::fromUtf8(key)), QString::fromUtf16(expected)) << key;
}

TEST_F(LanguageEngineTest, BadNumericReferenceFailsEveryLookupOfItsKey)
{
    m_engine.initLanguageFromHD(
        writeDictionary("<d><outlookIntegration><bad>&amp;#abc;</bad><big>&amp;#300;</big></"
                        "outlookIntegration></d>"));
    // The second attempt fails in the same way, so a failed lookup is not remembered as an empty
    // answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(errorNumberOf([&] { m_engine.getWord(QStringLiteral("bad")); }),
                  VbError::TypeMismatch);
        EXPECT_EQ(errorNumberOf([&] { m_engine.getWord(QStringLiteral("BIG")); }),
                  VbError::InvalidProcedureCall);
    }
}

TEST_F(LanguageEngineTest, ABadTextFailsWithTheKeyItWasAskedBy)
{
    m_engine.initLanguageFromHD(
        writeDictionary("<d><outlookIntegration><bad>&amp;#abc;</bad><big>&amp;#300;</big></"
                        "outlookIntegration></d>"));
    // The description names the key as it was asked, "BIG" and not "big", and the source is
    // zrv_language.
    const std::pair<const char*, const char*> cases[] = {
        {"bad", "Type mismatch in the text of \"bad\""},
        {"BIG", "Invalid procedure call or argument in the text of \"BIG\""},
    };
    for (const auto& [key, description] : cases) {
        try {
            m_engine.getWord(QString::fromLatin1(key));
            ADD_FAILURE() << key << " was answered";
        } catch (const ComError& error) {
            EXPECT_EQ(error.description(), QString::fromLatin1(description));
            EXPECT_EQ(error.source(), QStringLiteral("zrv_language"));
        }
    }
}

TEST_F(LanguageEngineTest, UnreadableDictionaryLeavesAnEmptyDocumentAfterOneMessage)
{
    // An unclosed document and an empty file.
    const QByteArray broken[] = {"<d><outlookIntegration><a>x</a></outlookIntegration>", ""};
    for (const QByteArray& bytes : broken) {
        m_messages.clear();
        const QString folder = writeDictionary(bytes);
        m_engine.initLanguageFromHD(folder);
        ASSERT_EQ(m_messages.messages().size(), 1);
        EXPECT_EQ(m_messages.messages()[0].text,
                  QStringLiteral("Failed to load language file. >-< C:\\dict\\"));
        EXPECT_EQ(m_messages.messages()[0].style, MsgBox::OkOnly);
        EXPECT_EQ(m_messages.messages()[0].title, QStringLiteral("zrv_language"));
        // After the failed load a document is still present but empty: lookups give an empty text
        // rather than an error, the list is empty rather than absent, and the current language is
        // "english".
        EXPECT_EQ(m_engine.getWord(QStringLiteral("a")), QString());
        EXPECT_EQ(m_engine.getlstLanguages(), QStringList());
        EXPECT_EQ(m_engine.getCurrentLanguage(), QStringLiteral("english"));
    }
}

TEST_F(LanguageEngineTest, MissingFolderGivesTheMessageWithTheFolder)
{
    // None of these folders holds a dictionary; C:\dict exists but stays empty in this test.
    const QString folders[] = {QStringLiteral("C:\\nowhere\\"), QStringLiteral("D:\\other\\"),
                               QStringLiteral("C:\\dict")};
    for (const QString& folder : folders) {
        m_messages.clear();
        m_engine.initLanguageFromHD(folder);
        ASSERT_EQ(m_messages.messages().size(), 1) << folder.toStdString();
        EXPECT_EQ(m_messages.messages()[0].text,
                  QStringLiteral("Failed to load language file. >-< ") + folder);
        EXPECT_EQ(m_engine.getCurrentLanguage(), QStringLiteral("english"));
    }
}

TEST_F(LanguageEngineTest, WithoutADocumentLookupAndSaveFailAndTheListIsNone)
{
    // Before any load, lookup and save throw, and the list is absent. SetLanguage returns false
    // and rewrites its argument to "english", but the current language stays empty and no box is
    // shown.
    EXPECT_EQ(errorNumberOf([&] { m_engine.getWord(QStringLiteral("appname")); }), 91);
    EXPECT_EQ(errorNumberOf([&] { m_engine.saveLanguage(); }), 91);
    EXPECT_EQ(m_engine.getlstLanguages(), std::nullopt);
    QString language = QStringLiteral("French");
    EXPECT_FALSE(m_engine.SetLanguage(language));
    EXPECT_EQ(language, QStringLiteral("english"));
    EXPECT_EQ(m_engine.getCurrentLanguage(), QString());
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(LanguageEngineTest, SelectsOnlyLanguagesTheDictionaryLists)
{
    // Languages are gathered from every languages element, not only the one under setting, so
    // Svenska is listed too.
    m_engine.initLanguageFromHD(
        writeDictionary("<d><setting><languages><french/><english/></languages></setting>"
                        "<more><languages><Svenska/></languages></more></d>"));
    EXPECT_EQ(m_engine.getlstLanguages(),
              QStringList({QStringLiteral("french"), QStringLiteral("english"),
                           QStringLiteral("Svenska")}));

    QString language = QStringLiteral("French");
    // The match ignores letter case. The argument keeps its spelling and the current language is
    // stored in upper case, so "French" gives "FRENCH". An unlisted name returns false, sets the
    // argument to "english" and leaves the current language as it was.
    EXPECT_TRUE(m_engine.SetLanguage(language));
    EXPECT_EQ(language, QStringLiteral("French"));
    EXPECT_EQ(m_engine.getCurrentLanguage(), QStringLiteral("FRENCH"));

    language = QStringLiteral("german");
    EXPECT_FALSE(m_engine.SetLanguage(language));
    EXPECT_EQ(language, QStringLiteral("english"));
    EXPECT_EQ(m_engine.getCurrentLanguage(), QStringLiteral("FRENCH"));

    language = QStringLiteral("svenska");
    EXPECT_TRUE(m_engine.SetLanguage(language));
    EXPECT_EQ(m_engine.getCurrentLanguage(), QStringLiteral("SVENSKA"));
}

TEST_F(LanguageEngineTest, DocumentWithoutLanguagesListsNone)
{
    // A loaded document without any languages element gives an empty list, not an absent one.
    m_engine.initLanguageFromHD(writeDictionary("<d><outlookIntegration/></d>"));
    EXPECT_EQ(m_engine.getlstLanguages(), QStringList());
}

TEST_F(LanguageEngineTest, Utf8AndLatin1DictionariesLoadAlike)
{
    // Every character here fits in Latin-1, so toLatin1 loses nothing and both files carry the
    // same text.
    const QString text = QStringLiteral(
        "<Dictionnary><setting><languages><français/></languages></setting>"
        "<outlookIntegration><Légende>Très bien, ça marche « déjà »</Légende></outlookIntegration>"
        "</Dictionnary>");
    const std::pair<const char*, QByteArray> encodings[] = {
        {"UTF-8", text.toUtf8()},
        {"ISO-8859-1", text.toLatin1()},
    };
    for (const auto& [name, body] : encodings) {
        const QByteArray file =
            QByteArray("<?xml version=\"1.0\" encoding=\"") + name + "\"?>\n" + body;
        m_engine.initLanguageFromHD(writeDictionary(file));
        EXPECT_EQ(m_engine.getWord(QStringLiteral("LÉGENDE")),
                  QStringLiteral("Très bien, ça marche « déjà »"))
            << name;
        EXPECT_EQ(m_engine.getlstLanguages(), QStringList(QStringLiteral("français"))) << name;
    }
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

// The DOCTYPE points an external DTD and two external entities at a local file and at the local
// server, which answers any path with a leak element. None of their content may reach a text, no
// leak element may appear, and the server must receive no request.
TEST_F(LanguageEngineTest, ExternalEntitiesGiveNothing)
{
    const fs::path secret = m_machine.root() / "secret.txt";
    QFile secretFile(QString::fromStdString(secret.string()));
    ASSERT_TRUE(secretFile.open(QIODevice::WriteOnly));
    secretFile.write("top secret");
    secretFile.close();
    test::LocalHttpServer server;
    server.route(QStringLiteral("/*"), test::HttpReply::text("<leak>remote</leak>"));

    const QByteArray dictionary =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE d SYSTEM \"" +
        server.url(QStringLiteral("dtd")).toUtf8() +
        "\" [\n"
        "  <!ENTITY file SYSTEM \"file://" +
        QByteArray(secret.c_str()) +
        "\">\n"
        "  <!ENTITY web SYSTEM \"" +
        server.url(QStringLiteral("entity")).toUtf8() +
        "\">\n"
        "]>\n"
        "<d><outlookIntegration><fromFile>[&file;]</fromFile><fromWeb>[&web;]</fromWeb>"
        "</outlookIntegration></d>";
    m_engine.initLanguageFromHD(writeDictionary(dictionary));
    EXPECT_FALSE(m_engine.getWord(QStringLiteral("fromFile")).contains(QStringLiteral("secret")));
    EXPECT_FALSE(m_engine.getWord(QStringLiteral("fromWeb")).contains(QStringLiteral("remote")));
    EXPECT_EQ(m_engine.getWord(QStringLiteral("leak")), QString());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LanguageEngineTest, SavesIntoTheSystemFolderAndReadsItBack)
{
    // A Latin-1 file whose appname ends in the byte for é, and whose lbl holds an escaped <br>.
    const QByteArray dictionary =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<Dictionnary><setting><languages><french/></languages></setting>"
        "<outlookIntegration><appname>Zorva Caf\xe9</appname>"
        "<lbl>a&amp;lt;br&amp;gt;b</lbl></outlookIntegration></Dictionnary>";
    m_engine.initLanguageFromHD(writeDictionary(dictionary));
    // The host path of the folder the machine gives for 37.
    const fs::path systemFolder =
        m_machine.machine().mapPath(m_machine.machine().specialFolder(37));
    const auto listing = [&systemFolder] {
        QSet<QString> names;
        for (const auto& entry : fs::directory_iterator(systemFolder))
            names.insert(QString::fromStdString(entry.path().filename().string()));
        return names;
    };
    QSet<QString> expected = listing();
    m_engine.saveLanguage();

    // The file is saved as outlookIntegration.XML with an upper-case extension. Equal listings
    // show that no other file is left beside it.
    expected.insert(QStringLiteral("outlookIntegration.XML"));
    EXPECT_EQ(listing(), expected); // nothing half-written left beside it

    LanguageEngine reader;
    // Reading the saved file back must give the same decoded texts and languages, Latin-1 é and
    // line break included.
    reader.initLanguageFromHD(m_machine.machine().specialFolder(37) + QStringLiteral("\\"));
    EXPECT_EQ(reader.getWord(QStringLiteral("appname")), QStringLiteral("Zorva Café"));
    EXPECT_EQ(reader.getWord(QStringLiteral("lbl")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(reader.getlstLanguages(), QStringList(QStringLiteral("french")));
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(LanguageEngineTest, SaveThatCannotBeWrittenFails)
{
    m_engine.initLanguageFromHD(writeDictionary("<d/>"));
    const fs::path target = m_machine.machine().mapPath(m_machine.machine().specialFolder(37)) /
                            "outlookIntegration.XML";
    // A directory with a child stands where the file would go, so the save must throw and leave
    // that directory in place.
    fs::create_directories(target / "blocked");
    EXPECT_THROW(m_engine.saveLanguage(), ComError);
    EXPECT_TRUE(fs::is_directory(target / "blocked"));
}

TEST_F(LanguageEngineTest, LanguageIdentifiersNeedNoDictionary)
{
    // The identifier is trimmed and padded to four digits: "  40c " becomes "040c", which gives
    // "french".
    QString langId = QStringLiteral("  40c ");
    EXPECT_EQ(m_engine.getLanguageById(langId), QStringLiteral("french"));
    EXPECT_EQ(langId, QStringLiteral("040c"));

    const std::pair<const char*, const char*> cases[] = {
        {"2055", "GERMAN"}, {"1036", "FRENCH"}, {"1033", "ENGLISH"}, {"1067", ""}};
    // getLocalDefaultLanguage reads LanguageId from the machine profile. 2055, 1036 and 1033 give
    // upper-case names, and 1067 gives an empty text.
    for (const auto& [id, expected] : cases) {
        m_machine.machine().profile().setValue(QString::fromLatin1(MachineProfile::LanguageId),
                                               QString::fromLatin1(id));
        EXPECT_EQ(m_engine.getLocalDefaultLanguage(), QString::fromLatin1(expected)) << id;
    }
    // None of these calls sets the current language.
    EXPECT_EQ(m_engine.getCurrentLanguage(), QString());
}
