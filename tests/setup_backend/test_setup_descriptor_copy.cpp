// The copy of the setup descriptor that an installation keeps, from descriptors served
// by a local server.

#include "ShownMessages.h"
#include "TestDictionary.h"
#include "config/ServiceProfileSetting.h"
#include "config/SetupDescriptor.h"
#include "machine/MachineProfile.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxIds.h"
#include "support/RefusingPort.h"
#include "support/ReleaseKey.h"
#include "support/TestMachine.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace zrv;
using setup::StepEnd;
namespace fs = std::filesystem;

namespace {

// Prefixed to every recorded message id.
const QString Page = QStringLiteral("frmSetup");
// Windows-style path of the kept copy; localFile maps it onto the host.
const QString LocalCopy = QStringLiteral("C:\\Program Files\\Zorva Inside\\oi_setup.xml");

// english: both release types first; french: its release third; german: "Free", not
// "FREE"; dutch: a single release element; no spanish element at all.
const QByteArray Descriptor = R"(<?xml version="1.0" encoding="UTF-8"?>
<setup>
  <english>
    <FREE number="43" type="FREE">
      <languageFile><outlookIntegration.xml version="7" location="http://setup/lang/english/FREE/"/></languageFile>
    </FREE>
    <PREMIUM number="44" type="PREMIUM">
      <languageFile><outlookIntegration.xml version="7" location="http://setup/lang/english/PREMIUM/"/></languageFile>
      <othersFiles><Zrv_SysTray.exe version="1.0.0.44" location="http://setup/files/"/></othersFiles>
    </PREMIUM>
  </english>
  <french><notes/><extra/><FREE number="1"/></french>
  <german><Free number="1"/><PREMIUM number="1"/></german>
  <dutch><FREE number="2"/></dutch>
</setup>
)";

// Serves the descriptor and a plain-text file, and creates the copy's folder before each test, so
// a missing copy means the save chose not to write.
class DescriptorCopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_server.route(QStringLiteral("/oi_setup.xml"),
                       test::HttpReply::text(Descriptor, "text/xml"));
        m_server.route(QStringLiteral("/plain.txt"), test::HttpReply::text("no markup here"));
        fs::create_directories(localFile().parent_path());
    }

    // Passes the language with m_words as its dictionary; only the step's end is returned.
    StepEnd save(const QString& language, const QString& type,
                 const QString& path = QStringLiteral("/oi_setup.xml"))
    {
        return test::shown(setup::saveSetupDescriptor(m_server.url(path), LocalCopy,
                                                      test::languageNamed(language, m_words), type,
                                                      Page))
            .end;
    }
    // The dictionary that words the server's status messages; none unless a test loads one.
    setup::WizardLanguage m_words;
    fs::path localFile() { return m_machine.machine().mapPath(LocalCopy); }

    // The element at xpath in the served descriptor, as markup.
    static QString served(const QString& xpath)
    {
        XmlDocument document;
        EXPECT_TRUE(document.loadXML(QString::fromUtf8(Descriptor)));
        // The expected markup comes from the served text itself, so a match shows the copy keeps
        // the release element unchanged.
        return document.selectSingleNode(xpath).xml();
    }

    test::TestMachine m_machine;
    test::LocalHttpServer m_server;
};

} // namespace

TEST_F(DescriptorCopyTest, HoldsTheLanguageWithTheReleaseOfTheInstalledTypeOnly)
{
    struct Case
    {
        const char* language;
        const char* type;
        const char* release;
    };
    // Only the first two children of a language are looked at, so french's FREE, third, is not
    // found; german's Free does not match FREE. Both still save the language element, empty, and
    // go on.
    const Case cases[] = {
        {"english", "PREMIUM", "//english/PREMIUM"},
        {"english", "FREE", "//english/FREE"},
        {"french", "FREE", nullptr}, // third: not looked at
        {"german", "FREE", nullptr}, // "Free" is another name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.type);
        MessageBoxRecorder recorder;
        ASSERT_EQ(save(QLatin1String(c.language), QLatin1String(c.type)), StepEnd::GoOn);
        EXPECT_TRUE(recorder.messages().isEmpty());
        XmlDocument copy;
        ASSERT_TRUE(copy.load(localFile()));
        const XmlNode root = copy.documentElement();
        EXPECT_EQ(root.nodeName(), QStringLiteral("setup"));
        // The copy holds one language element and, when a release is found, only that release.
        ASSERT_EQ(root.childNodes().size(), 1);
        const XmlNode language = root.childNodes().first();
        EXPECT_EQ(language.nodeName(), QLatin1String(c.language));
        if (c.release) {
            ASSERT_EQ(language.childNodes().size(), 1);
            EXPECT_EQ(language.childNodes().first().xml(), served(QLatin1String(c.release)));
        } else {
            EXPECT_TRUE(language.childNodes().isEmpty());
        }
    }
}

TEST_F(DescriptorCopyTest, FailuresEndAsTabled)
{
    const test::RefusingPort refusing;
    struct Case
    {
        const char* name;
        std::function<StepEnd()> run;
        StepEnd end;
        QStringList ids;
    };
    // A language with one release element or none, and an unreachable server, end the program with
    // releaseFileFailure. Non-XML content or a 404 shows descriptorNotLoaded and goes on, the 404
    // first showing its own status message.
    const Case cases[] = {
        {"one release element",
         [&] { return save(QStringLiteral("dutch"), QStringLiteral("FREE")); },
         StepEnd::EndProgram,
         {Page + QStringLiteral(".releaseFileFailure")}},
        {"no language element",
         [&] { return save(QStringLiteral("spanish"), QStringLiteral("FREE")); },
         StepEnd::EndProgram,
         {Page + QStringLiteral(".releaseFileFailure")}},
        {"not XML",
         [&] {
             return save(QStringLiteral("english"), QStringLiteral("FREE"),
                         QStringLiteral("/plain.txt"));
         },
         StepEnd::GoOn,
         {Page + QStringLiteral(".descriptorNotLoaded")}},
        {"404: its message, then the descriptor's",
         [&] {
             return save(QStringLiteral("english"), QStringLiteral("FREE"),
                         QStringLiteral("/missing.xml"));
         },
         StepEnd::GoOn,
         {Page + QStringLiteral(".msgBoxFileNotFound"),
          Page + QStringLiteral(".descriptorNotLoaded")}},
        {"unreachable",
         [&] {
             return test::shown(setup::saveSetupDescriptor(
                                    refusing.url(QStringLiteral("127.0.0.1")) +
                                        QStringLiteral("/oi_setup.xml"),
                                    LocalCopy,
                                    test::languageNamed(QStringLiteral("english"), m_words),
                                    QStringLiteral("FREE"), Page))
                 .end;
         },
         StepEnd::EndProgram,
         {Page + QStringLiteral(".releaseFileFailure")}},
    };
    // The lambdas capture by reference and save reads m_words when called, so loading the
    // dictionary after the table is built still words every case.
    const test::LoadedDictionary dictionary;
    m_words = dictionary.words;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder recorder;
        EXPECT_EQ(c.run(), c.end);
        EXPECT_EQ(test::messageIds(recorder), c.ids);
        // No failing case leaves a copy behind.
        EXPECT_FALSE(fs::exists(localFile()));
        if (c.end == StepEnd::EndProgram) {
            // The last message's text and title show which fatal or descriptor message ended each
            // case.
            EXPECT_EQ(recorder.messages().last().text, QStringLiteral("Release File  failure"));
            EXPECT_EQ(recorder.messages().last().title, QStringLiteral("Zorva Inside"));
        } else {
            EXPECT_EQ(recorder.messages().last().text,
                      QStringLiteral("Failed to load descriptor file."));
        }
    }
}

TEST_F(DescriptorCopyTest, ASaveThatFailsEndsTheProgramAndKeepsTheOldCopy)
{
    {
        std::ofstream old(localFile(), std::ios::binary);
        old << "<setup><english/></setup>";
    }
    // Standard rights make the save fail; the earlier copy must stay byte for byte while the
    // program ends.
    m_machine.machine().profile().setValue(MachineProfile::Rights, QStringLiteral("standard"));
    MessageBoxRecorder recorder;
    EXPECT_EQ(save(QStringLiteral("english"), QStringLiteral("FREE")), StepEnd::EndProgram);
    EXPECT_EQ(test::messageIds(recorder),
              QStringList{Page + QStringLiteral(".releaseFileFailure")});
    std::ifstream kept(localFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "<setup><english/></setup>");
}

namespace {

// With a release key named, both readers of the descriptor refuse one it does not prove,
// with one message that names the host, and end the program before reading an entry.
TEST_F(DescriptorCopyTest, ADescriptorThatTheReleaseKeyDoesNotProveEndsTheProgram)
{
    // Key 'r' signs the good descriptor. The profile carrying its public key is set process-wide
    // and restored at the end.
    const test::ReleaseKey release('r');
    ServiceProfile profile = ServiceProfile::defaults();
    profile.setReleaseKey(release.publicKey);
    setup::setServiceProfile(profile);
    m_server.route(QStringLiteral("/good/oi_setup.xml"),
                   test::HttpReply::text(Descriptor, "text/xml"));
    m_server.route(QStringLiteral("/good/oi_setup.xml.sig"),
                   test::HttpReply::text(release.sign(Descriptor)));
    m_server.route(QStringLiteral("/other/oi_setup.xml"),
                   test::HttpReply::text(Descriptor, "text/xml"));
    // The other folder's signature comes from a different key. The unsigned folder's descriptor is
    // routed inside the loop, with no signature.
    m_server.route(QStringLiteral("/other/oi_setup.xml.sig"),
                   test::HttpReply::text(test::ReleaseKey('o').sign(Descriptor)));
    const auto words = test::languageNamed(QStringLiteral("english"), m_words);
    for (const char* folder : {"other", "unsigned"}) {
        SCOPED_TRACE(folder);
        const QString url = m_server.url(QStringLiteral("%1/oi_setup.xml").arg(folder));
        if (QLatin1String(folder) == QLatin1String("unsigned"))
            m_server.route(QStringLiteral("/unsigned/oi_setup.xml"),
                           test::HttpReply::text(Descriptor, "text/xml"));
        MessageBoxRecorder recorder;
        // Both readers take the same URL; each records one descriptorRefused message, and the last
        // one names the host 127.0.0.1.
        EXPECT_EQ(test::shown(setup::saveSetupDescriptor(url, LocalCopy, words,
                                                         QStringLiteral("FREE"), Page))
                      .end,
                  StepEnd::EndProgram);
        const setup::LanguageFileLocation lookup =
            test::shown(setup::getLanguageFileLocation(url, words, QStringLiteral("FREE"), Page));
        EXPECT_EQ(lookup.end, StepEnd::EndProgram);
        EXPECT_EQ(lookup.location, QString());
        EXPECT_EQ(test::messageIds(recorder),
                  QStringList(2, Page + QStringLiteral(".descriptorRefused")));
        EXPECT_TRUE(recorder.messages().last().text.contains(QStringLiteral("127.0.0.1")))
            << recorder.messages().last().text.toStdString();
        EXPECT_FALSE(fs::exists(localFile()));
    }
    // The descriptor signed with the release key is accepted and written.
    EXPECT_EQ(save(QStringLiteral("english"), QStringLiteral("FREE"),
                   QStringLiteral("/good/oi_setup.xml")),
              StepEnd::GoOn);
    EXPECT_TRUE(fs::exists(localFile()));
    // Restores the default profile so later tests see no release key.
    setup::setServiceProfile(ServiceProfile::defaults());
}

} // namespace
