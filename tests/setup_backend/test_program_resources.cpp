/*
 * Checks the resources the program carries, each looked up by name and type through
 * programResource. The catalogue rows of the language page and the install sequence are matched
 * against expected leading bytes, and the two component libraries against the built files byte for
 * byte. The three brand logos must decode as distinct JPEG pictures of one size, and the
 * web-folder link must equal a buffer built from offset and content parts. An unknown name must
 * raise a ComError that names it. The tests only read resources, so they need no order among
 * themselves.
 */
#include "PayloadFiles.h"
#include "WebFolderTemplate.h"
#include "com/ComError.h"
#include "install/PayloadCatalogue.h"
#include "install/ProgramResources.h"

#include <QImage>
#include <gtest/gtest.h>
#include <map>

using namespace zrv;
using namespace zrv::setup;
using namespace zrv::test;

TEST(ProgramResources, EveryPayloadOfTheCatalogueIsCarriedWithTheRightContent)
{
    // The stand-ins say which file they stand in for, so a row naming the wrong
    // resource shows here.
    const std::map<QByteArray, QByteArray> kinds{{"DLL_LANGUAGE", "\x7f"
                                                                  "ELF"},
                                                 {"DLL_ZRV_UPDATE", "\x7f"
                                                                    "ELF"},
                                                 {"ICON", QByteArray("\0\0\1\0\1\0\x20\x20", 8)}};
    // Both payload lists are joined so every catalogue row goes through one check; the count of 11
    // catches a row dropped or added unnoticed.
    std::vector<Payload> rows(languagePagePayloads().begin(), languagePagePayloads().end());
    rows.insert(rows.end(), installSequencePayloads().begin(), installSequencePayloads().end());
    EXPECT_EQ(rows.size(), 11u);
    for (const Payload& row : rows) {
        const QByteArray name(row.resource);
        const auto kind = kinds.find(name);
        // A row whose resource name is in the table must begin with the listed bytes. Any other
        // row must begin with text built from its own file name and a comma, so a row pointing at
        // another file's resource fails.
        const QByteArray expected =
            kind != kinds.end() ? kind->second : "Stand-in for " + QByteArray(row.fileName) + ",";
        // Types compare without regard to case, as the program asks for "Custom".
        EXPECT_TRUE(programResource(QString::fromLatin1(name), QStringLiteral("Custom"))
                        .startsWith(expected))
            << row.resource;
    }
}

TEST(ProgramResources, TheComponentLibrariesAreTheBuiltOnesByteForByte)
{
    const QByteArray language = built("libzrv_language.so");
    const QByteArray update = built("libzrv_update.so");
    // An empty build result would make the equality checks meaningless, so the test stops here
    // instead.
    ASSERT_FALSE(language.isEmpty());
    ASSERT_FALSE(update.isEmpty());
    EXPECT_TRUE(programResource(QStringLiteral("DLL_LANGUAGE"), QStringLiteral("CUSTOM")) ==
                language);
    // Lower-case name and type show that both parts of the lookup ignore case.
    EXPECT_TRUE(programResource(QStringLiteral("dll_zrv_update"), QStringLiteral("custom")) ==
                update);
}

TEST(ProgramResources, EachBrandHasItsOwnLogoPicture)
{
    QList<QByteArray> seen;
    for (const char* brand : {"ZORVA", "QUIL", "FJORN"}) {
        const QByteArray bytes =
            programResource(QString::fromLatin1(brand), QStringLiteral("LOGO_JPG"));
        // Decoding as JPEG proves each resource is a real picture of the expected size. Keeping
        // the bytes seen so far catches two brands sharing one logo.
        const QImage logo = QImage::fromData(bytes, "JPEG");
        EXPECT_EQ(logo.size(), QSize(160, 60)) << brand;
        EXPECT_FALSE(seen.contains(bytes)) << brand;
        seen.append(bytes);
    }
}

TEST(ProgramResources, TheWebFolderLinkTemplateHoldsTheLinkLayout)
{
    const QByteArray link = programResource(QStringLiteral("BINARY"), QStringLiteral("WebFolder"));
    ASSERT_EQ(link.size(), 407);
    // The expected link starts as zeros and each template part overwrites its own span, so any
    // byte no part covers must be zero in the carried resource. Comparing offset by offset makes a
    // failure report every differing offset.
    QByteArray expected(407, '\0');
    for (const TemplateBytes& part : webFolderTemplateBytes())
        expected.replace(part.offset, part.content.size(), part.content);
    for (int offset = 0; offset < link.size(); ++offset)
        EXPECT_EQ(static_cast<quint8>(link[offset]), static_cast<quint8>(expected[offset]))
            << "offset " << offset;
}

TEST(ProgramResources, AMissingResourceIsReportedByName)
{
    // The lookup must throw; reaching the next line means an absent name returned data.
    try {
        programResource(QStringLiteral("DLL_NONE"), QStringLiteral("Custom"));
        ADD_FAILURE() << "found a resource that is not carried";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), 326);
        EXPECT_TRUE(error.description().contains(QStringLiteral("DLL_NONE")));
    }
}
