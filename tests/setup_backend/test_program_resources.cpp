#include "PayloadFiles.h"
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
    std::vector<Payload> rows(languagePagePayloads().begin(), languagePagePayloads().end());
    rows.insert(rows.end(), installSequencePayloads().begin(), installSequencePayloads().end());
    EXPECT_EQ(rows.size(), 11u);
    for (const Payload& row : rows) {
        const QByteArray name(row.resource);
        const auto kind = kinds.find(name);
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
    ASSERT_FALSE(language.isEmpty());
    ASSERT_FALSE(update.isEmpty());
    EXPECT_TRUE(programResource(QStringLiteral("DLL_LANGUAGE"), QStringLiteral("CUSTOM")) ==
                language);
    EXPECT_TRUE(programResource(QStringLiteral("dll_zrv_update"), QStringLiteral("custom")) ==
                update);
}

TEST(ProgramResources, EachBrandHasItsOwnLogoPicture)
{
    QList<QByteArray> seen;
    for (const char* brand : {"ZORVA", "QUIL", "FJORN"}) {
        const QByteArray bytes =
            programResource(QString::fromLatin1(brand), QStringLiteral("LOGO_JPG"));
        const QImage logo = QImage::fromData(bytes, "JPEG");
        EXPECT_EQ(logo.size(), QSize(160, 60)) << brand;
        EXPECT_FALSE(seen.contains(bytes)) << brand;
        seen.append(bytes);
    }
}

TEST(ProgramResources, TheWebFolderLinkTemplateHoldsTheLinkLayout)
{
    struct Bytes
    {
        int offset;
        QByteArray bytes;
    };
    const Bytes layout[] = {
        {0, QByteArray::fromHex("4C")},
        {4, QByteArray::fromHex("0114020000000000C000000000000046")},
        {20, QByteArray::fromHex("41")},
        {60, QByteArray::fromHex("01")},
        {76, QByteArray::fromHex("2201")},
        {78, QByteArray::fromHex("14001F0FE04FD020EA3A6910A2D808002B30309D")},
        {98, QByteArray::fromHex("14002E0000DFEABD65C2D011BCED00A0C90AB50F")},
        {118, QByteArray::fromHex("F8004C5000014257")},
        {142, QByteArray::fromHex("10")},
        {146, QByteArray::fromHex("15")},
        {192, QByteArray::fromHex("280068007400740070003A")},
        {270, QByteArray::fromHex("02")},
        {366, QByteArray::fromHex("0000")},
        {368, QByteArray::fromHex("25")},
        {406, QByteArray::fromHex("0F")},
    };
    const QByteArray link = programResource(QStringLiteral("BINARY"), QStringLiteral("WebFolder"));
    ASSERT_EQ(link.size(), 407);
    QByteArray expected(407, '\0');
    for (const Bytes& part : layout)
        expected.replace(part.offset, part.bytes.size(), part.bytes);
    for (int offset = 0; offset < link.size(); ++offset)
        EXPECT_EQ(static_cast<quint8>(link[offset]), static_cast<quint8>(expected[offset]))
            << "offset " << offset;
}

TEST(ProgramResources, AMissingResourceIsReportedByName)
{
    try {
        programResource(QStringLiteral("DLL_NONE"), QStringLiteral("Custom"));
        ADD_FAILURE() << "found a resource that is not carried";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), 326);
        EXPECT_TRUE(error.description().contains(QStringLiteral("DLL_NONE")));
    }
}
