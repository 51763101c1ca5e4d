// Version checks, descriptor loading and lookups of the update engine.

#include "UpdateErrors.h"
#include "VersionEngineFixture.h"
#include "com/ComError.h"

namespace zrv::test {
namespace {

const QString English = QStringLiteral("english");
const QString Free = QStringLiteral("FREE");

// Builds a local copy holding a single english FREE release with the given number and optional
// section markup.
QString localWithNumber(const QString& number, const QString& sections = {})
{
    return descriptorXml(English,
                         QStringLiteral("<FREE number=\"%1\">%2</FREE>").arg(number, sections));
}

struct VersionCase
{
    const char* remoteNumber;
    const char* localNumber;
    const char* major; // nullptr: no attribute
    const char* checkVersion;
    const char* msgCheckVersion;
    const char* failureTitle; // the message box the calls show, nullptr for none
};

// Parameterised on the engine fixture, so each case gets its own machine, server and message
// recorder.
class VersionCheckTest : public VersionEngineTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(VersionCheckTest, ComparesReleaseNumbersExactly)
{
    const VersionCase& c = GetParam();
    // When major is null the attribute is left out entirely, which is different from major="0".
    const QString major =
        c.major ? QStringLiteral("major=\"%1\"").arg(QString::fromLatin1(c.major)) : QString();
    publish(descriptorXml(
        English, releaseXml(Free, QString::fromLatin1(c.remoteNumber),
                            QStringLiteral("description=\"New address book\" ") + major, {})));
    writeLocal(localWithNumber(QString::fromLatin1(c.localNumber)));

    // A new engine per case, fed the same recording view.
    VersionEngine engine(viewProvider());
    EXPECT_EQ(engine.checkVersion(location(), Free, English), QString::fromUtf8(c.checkVersion));
    EXPECT_EQ(engine.msgCheckVersion(location(), Free, English),
              QString::fromUtf8(c.msgCheckVersion));
    // Each case expects either exactly one message box with the given title or none at all.
    if (c.failureTitle) {
        ASSERT_EQ(m_messages.messages().size(), 1);
        EXPECT_EQ(m_messages.messages().front().title, QString::fromLatin1(c.failureTitle));
    } else {
        EXPECT_TRUE(m_messages.messages().isEmpty());
    }
}

// Numbers 13 against 12 make checkVersion report the description, adding " [Major Release]" only
// for major 1, while msgCheckVersion stays empty. Equal numbers reverse this: msgCheckVersion
// reports, adding "[Release Major]" with no space for major 1. "12.0" against "12" counts as a new
// release, and an empty local number yields nothing from either call.
INSTANTIATE_TEST_SUITE_P(
    Releases, VersionCheckTest,
    ::testing::Values(VersionCase{"13", "12", "1", "New address book [Major Release]", "", nullptr},
                      VersionCase{"13", "12", nullptr, "New address book", "", nullptr},
                      VersionCase{"13", "12", "0", "New address book", "", nullptr},
                      VersionCase{"12", "12", "1", "", "New address book[Release Major]", nullptr},
                      VersionCase{"12", "12", "0", "", "New address book", nullptr},
                      // msgCheckVersion cannot read an absent "major" as a number.
                      VersionCase{"12", "12", nullptr, "", "New address book", "Zorva Update"},
                      VersionCase{"12", "12", "x", "", "New address book", "Zorva Update"},
                      VersionCase{"12.0", "12", "1", "New address book [Major Release]", "",
                                  nullptr},
                      VersionCase{"13", "", "1", "", "", nullptr}));

TEST_F(VersionEngineTest, CheckVersionShowsTheFailureWhenTheLocalCopyHasNoRelease)
{
    publish(descriptorXml(
        English, releaseXml(Free, QStringLiteral("13"), QStringLiteral("description=\"d\""), {})));
    // The local copy has a language element but no FREE release; checkVersion returns empty and
    // shows one OK-only box.
    writeLocal(descriptorXml(English, QString()));
    VersionEngine engine(viewProvider());
    EXPECT_EQ(engine.checkVersion(location(), Free, English), QString());
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.messages().front().title, QStringLiteral("Zorva Inside"));
    EXPECT_EQ(m_messages.messages().front().style, MsgBox::OkOnly);
}

TEST_F(VersionEngineTest, DescriptorIsFetchedWithTheThreeHeadersFromTheLastLocation)
{
    LocalHttpServer other;
    other.route(QStringLiteral("/app/oi_setup.xml"), HttpReply::text("<setup/>", "text/xml"));
    writeLocal(localWithNumber(QStringLiteral("12")));
    VersionEngine engine(viewProvider());
    // Two checks at different locations, then a load with no location: the load fetches from the
    // second location, giving the main server one request and the other server two.
    engine.checkVersion(location(), Free, English);
    engine.checkVersion(other.url(QStringLiteral("/app/")), Free, English);
    engine.loadDescriptor(QStringLiteral("HTTP"));

    ASSERT_EQ(m_server.requestCount(), 1);
    EXPECT_EQ(other.requestCount(), 2);
    const HttpExchange request = m_server.requests().front();
    EXPECT_EQ(request.method, QByteArray("GET"));
    QList<QByteArray> names;
    // Keeps only the three cache headers, with names lowercased as name=value in the order sent.
    for (const auto& [name, value] : request.headers) {
        if (name.compare("Cache-control", Qt::CaseInsensitive) == 0 ||
            name.compare("Pragma", Qt::CaseInsensitive) == 0 ||
            name.compare("Expires", Qt::CaseInsensitive) == 0)
            names.append(name.toLower() + '=' + value);
    }
    EXPECT_EQ(names,
              (QList<QByteArray>{"cache-control=no-cache", "pragma=no-cache", "expires=-1"}));
}

TEST_F(VersionEngineTest, AnyStatusButOkLeavesTheRemoteDescriptorEmpty)
{
    writeLocal(localWithNumber(QStringLiteral("12"),
                               QStringLiteral("<zorvaDlls><a.dll version=\"1\"/></zorvaDlls>")));
    // Even the non-200 success statuses 201 and 207 leave the remote descriptor empty: no release
    // text, no update listing, no entries and no message box.
    for (const int status : {201, 207, 401, 404, 500}) {
        publish(
            descriptorXml(English, releaseXml(Free, QStringLiteral("13"),
                                              QStringLiteral("description=\"d\""),
                                              {{QStringLiteral("zorvaDlls"), {{"b.dll", "1"}}}})),
            status);
        // A new engine for each status, so no descriptor from an earlier round is reused.
        VersionEngine engine(viewProvider());
        EXPECT_EQ(engine.checkVersion(location(), Free, English), QString()) << status;
        EXPECT_EQ(engine.checkUpdate(location(), Free, English), QString()) << status;
        EXPECT_TRUE(engine.getSectionEntries(Free, QStringLiteral("zorvaDlls"), English).isEmpty())
            << status;
    }
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(VersionEngineTest, CheckUpdateListsNewAndChangedFilesInItsSectionOrder)
{
    // same.dll is unchanged and left out, and changed.dll gains " [Update Major]" from major="1".
    // new.vbs is absent locally and counts as new. The expected listing visits zorvaDlls,
    // languageFile, winDlls and scripts, an order different from the descriptor's.
    const QList<std::pair<QString, QList<Entry>>> remote = {
        {QStringLiteral("zorvaDlls"), {{"same.dll", "1"}, {"changed.dll", "2", "major=\"1\""}}},
        {QStringLiteral("winDlls"), {{"win.dll", "2"}}},
        {QStringLiteral("languageFile"), {{"dict.xml", "8"}}},
        {QStringLiteral("othersFiles"), {}},
        {QStringLiteral("scripts"), {{"new.vbs", "1"}}},
    };
    const QList<std::pair<QString, QList<Entry>>> local = {
        {QStringLiteral("zorvaDlls"), {{"same.dll", "1"}, {"changed.dll", "1"}}},
        {QStringLiteral("winDlls"), {{"win.dll", "1"}}},
        {QStringLiteral("languageFile"), {{"dict.xml", "7"}}},
        {QStringLiteral("othersFiles"), {}},
        {QStringLiteral("scripts"), {}},
    };
    publish(descriptorXml(English, releaseXml(Free, QStringLiteral("13"), {}, remote)));
    writeLocal(descriptorXml(English, releaseXml(Free, QStringLiteral("12"), {}, local)));

    VersionEngine engine(viewProvider());
    EXPECT_EQ(engine.checkUpdate(location(), Free, English),
              QStringLiteral("changed.dll text [Update Major]\r\ndict.xml text\r\nwin.dll "
                             "text\r\nnew.vbs text\r\n"));
    // An empty location works here because checkUpdate already loaded the descriptor; only the
    // named section is listed.
    EXPECT_EQ(engine.checkUpdatesSection({}, Free, English, QStringLiteral("zorvaDlls")),
              QStringLiteral("changed.dll text [Update Major]\r\n"));
    EXPECT_EQ(engine.checkUpdatesSection({}, Free, English, QStringLiteral("othersFiles")),
              QString());
}

// Each selected entry adds its description and "\r\n" to the listing.
TEST_F(VersionEngineTest, SectionEntriesAreTheNodesTheSectionPatternSelects)
{
    const struct
    {
        const char* releases;
        const char* listed;
    } cases[] = {
        {"<FREE><zorvaDlls><a.dll description=\"a\"/></zorvaDlls><zorvaDlls><b.dll "
         "description=\"b\"/></zorvaDlls>"
         "</FREE>",
         "a\r\nb\r\n"},
        // Two release elements of the type: the entries of both.
        {"<FREE><zorvaDlls><a.dll description=\"a\"/></zorvaDlls></FREE>"
         "<FREE><zorvaDlls><b.dll description=\"b\"/></zorvaDlls></FREE>",
         "a\r\nb\r\n"},
        // A release inside a section's entry: every entry in document order.
        {"<FREE><zorvaDlls><a.dll description=\"a\"/><setup><english><FREE><zorvaDlls>"
         "<inner.dll description=\"inner\"/></zorvaDlls></FREE></english></setup><b.dll "
         "description=\"b\"/>"
         "</zorvaDlls></FREE>",
         "a\r\n\r\ninner\r\nb\r\n"},
        // A section element in a namespace is not the section the pattern names.
        {"<FREE><zorvaDlls xmlns=\"urn:other\"><a.dll description=\"a\"/></zorvaDlls></FREE>", ""},
    };
    // The local release has no sections, so every remote entry counts as new.
    writeLocal(localWithNumber(QStringLiteral("1")));
    for (const auto& c : cases) {
        publish(descriptorXml(English, QString::fromLatin1(c.releases)));
        VersionEngine engine(viewProvider());
        engine.checkUpdate(location(), Free, English);
        EXPECT_EQ(engine.checkUpdatesSection({}, Free, English, QStringLiteral("zorvaDlls")),
                  QString::fromLatin1(c.listed))
            << c.releases;
    }
}

TEST_F(VersionEngineTest, CheckUpdateIsEmptyWhenEveryVersionMatches)
{
    const QList<std::pair<QString, QList<Entry>>> sections = {
        {QStringLiteral("zorvaDlls"), {{"a.dll", "1.0"}}},
        {QStringLiteral("scripts"), {{"b.vbs", "2"}}}};
    publish(descriptorXml(English, releaseXml(Free, QStringLiteral("13"), {}, sections)));
    writeLocal(descriptorXml(English, releaseXml(Free, QStringLiteral("12"), {}, sections)));
    VersionEngine engine(viewProvider());
    EXPECT_EQ(engine.checkUpdate(location(), Free, English), QString());
}

TEST_F(VersionEngineTest, CheckUpdateKeepsOnlyTextThatIsMoreThanLineBreaksAndSpaces)
{
    // Entries without a description still count, but make a listing of line breaks only.
    publish(descriptorXml(
        English,
        QStringLiteral("<FREE number=\"2\"><scripts><a.vbs version=\"2\" description=\" \"/>"
                       "</scripts></FREE>")));
    writeLocal(localWithNumber(QStringLiteral("1")));
    VersionEngine engine(viewProvider());
    // The only description is a space, so checkUpdate's listing of " \r\n" is dropped, while
    // checkUpdatesSection returns it unfiltered.
    EXPECT_EQ(engine.checkUpdate(location(), Free, English), QString());
    EXPECT_EQ(engine.checkUpdatesSection({}, Free, English, QStringLiteral("scripts")),
              QStringLiteral(" \r\n"));
}

TEST_F(VersionEngineTest, SectionCheckOnAFreshEngineIsAnObjectError)
{
    VersionEngine engine(viewProvider());
    try {
        // A fresh engine has loaded no descriptor, so the section check throws ComError with
        // ObjectNotSet.
        engine.checkUpdatesSection(location(), Free, English, QStringLiteral("zorvaDlls"));
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), UpdateError::ObjectNotSet);
    }
}

TEST_F(VersionEngineTest, EntriesAreReadAttributeByAttribute)
{
    // The release is the third child of english, after PREMIUM and other, and the first entry
    // carries a namespace prefix.
    publish(QStringLiteral(
        "<root xmlns:z=\"urn:z\"><setup><english>"
        "<PREMIUM number=\"1\"/><other/><FREE number=\"13\"><zorvaDlls>"
        "<z:zrv_outlook.dll version=\"2.1.0.4\" location=\"http://h/f/\" "
        "destination=\"[APP_PATH]\" "
        "description=\"Mail add-in\" date=\"03/09/2004\" time=\"10:00\" major=\"1\"/>"
        "<plain.dll major=\"yes\"/><big.dll major=\"70000\"/>"
        "</zorvaDlls></FREE></english></setup></root>"));
    VersionEngine engine(viewProvider());
    engine.checkVersion(location(), Free, English); // stores the location
    EXPECT_EQ(engine.getRemoteReleaseNumber(Free, English), QStringLiteral("13")); // a third child
    const FileInfoList entries =
        engine.getSectionEntries(Free, QStringLiteral("zorvaDlls"), English);
    ASSERT_EQ(entries.size(), 3);
    // Name is the entry's local name, without its z: prefix.
    EXPECT_EQ(entries[0].Name, QStringLiteral("zrv_outlook.dll"));
    EXPECT_EQ(entries[0].version, QStringLiteral("2.1.0.4"));
    EXPECT_EQ(entries[0].location, QStringLiteral("http://h/f/"));
    EXPECT_EQ(entries[0].destination, QStringLiteral("[APP_PATH]"));
    EXPECT_EQ(entries[0].description, QStringLiteral("Mail add-in"));
    EXPECT_EQ(entries[0].adate, QStringLiteral("03/09/2004"));
    EXPECT_EQ(entries[0].aTime, QStringLiteral("10:00"));
    EXPECT_EQ(entries[0].major, 1);
    EXPECT_EQ(entries[1].Name, QStringLiteral("plain.dll"));
    EXPECT_EQ(entries[1].version, QString());
    // A non-numeric major such as "yes" reads as 0, and big.dll's 70000 also reads as 0.
    EXPECT_EQ(entries[1].major, 0);
    EXPECT_EQ(entries[2].major, 0);
}

TEST_F(VersionEngineTest, LocalReleaseNumberIsRecordedAndSaved)
{
    writeLocal(localWithNumber(QStringLiteral("12")));
    VersionEngine engine(viewProvider());
    // LOCAL loads the local copy only; nothing is fetched from the server.
    engine.loadDescriptor(QStringLiteral("LOCAL"));
    // The local copy holds no PREMIUM release, so reading or setting its number throws ComError.
    // Setting FREE to 13 rewrites the file.
    EXPECT_THROW(engine.getLocalReleaseNumber(QStringLiteral("PREMIUM"), English), ComError);
    engine.setLocalReleaseNumber(Free, QStringLiteral("13"), English);
    EXPECT_TRUE(readLocal().contains(QStringLiteral("number=\"13\"")));
    EXPECT_THROW(
        engine.setLocalReleaseNumber(QStringLiteral("PREMIUM"), QStringLiteral("13"), English),
        ComError);
}

TEST_F(VersionEngineTest, LookupsOnDocumentsNeverLoaded)
{
    VersionEngine engine(viewProvider());
    // Remote lookups on a never-loaded descriptor return empty strings, while local, path and
    // section lookups throw ComError.
    EXPECT_EQ(engine.getRemoteReleaseNumber(Free, English), QString());
    EXPECT_EQ(engine.getReleaseAttribute(Free, QStringLiteral("date"), English), QString());
    EXPECT_THROW(engine.getLocalReleaseNumber(Free, English), ComError);
    EXPECT_THROW(engine.getNodebyPath(QStringLiteral("//setup")), ComError);
    EXPECT_THROW(engine.getSectionEntries(Free, QStringLiteral("zorvaDlls"), English), ComError);
}

TEST_F(VersionEngineTest, SectionsBeyondSixteenBitCountersAreChecked)
{
    // 33000 entries exceed 32767, the largest signed 16-bit value. Only the last one, f32999.dll,
    // has version 1 locally, so the listing must name it alone.
    constexpr int Count = 33000;
    QString remote;
    QString local;
    for (int i = 0; i < Count; ++i) {
        const QString name = QStringLiteral("f%1.dll").arg(i);
        remote += QStringLiteral("<%1 version=\"2\" description=\"%1\"/>").arg(name);
        local += QStringLiteral("<%1 version=\"%2\"/>")
                     .arg(name, i == Count - 1 ? QStringLiteral("1") : QStringLiteral("2"));
    }
    publish(descriptorXml(
        English,
        QStringLiteral("<FREE number=\"2\"><othersFiles>%1</othersFiles></FREE>").arg(remote)));
    writeLocal(descriptorXml(
        English,
        QStringLiteral("<FREE number=\"1\"><othersFiles>%1</othersFiles></FREE>").arg(local)));
    VersionEngine engine(viewProvider());
    EXPECT_EQ(engine.checkUpdate(location(), Free, English), QStringLiteral("f32999.dll\r\n"));
}

} // namespace
} // namespace zrv::test
