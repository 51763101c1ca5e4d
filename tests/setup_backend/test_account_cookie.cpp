// The account cookie of the WebDAV check: which header is the account's, its token in
// plain text or Base64, and the fields counted from its end.

#include "ServiceProfile.h"
#include "config/AccountCookie.h"

#include <gtest/gtest.h>
#include <optional>

using namespace zrv;
using setup::AccountCookieFields;

namespace {

// Turns the Latin-1 bytes of plain into Base64 text, so a row can carry a token in the encoded
// form the check also accepts.
QString base64(const char* plain)
{
    return QString::fromLatin1(QByteArray(plain).toBase64());
}

QString cookie(const QString& localPart, const QString& token)
{
    // For example, cookie("jo", "x_de_1") gives "WEBDAV_ID_jo=x_de_1; Path=/jo; HttpOnly". The ";
    // " after the token is what the field readers count back from.
    return QStringLiteral("WEBDAV_ID_%1=%2; Path=/%1; HttpOnly").arg(localPart, token);
}

// One table case: the headers a response carries, the address that was checked, and what
// readAccountCookie must return.
struct Row
{
    const char* name;
    QStringList headers;
    const char* address;
    // An empty optional means readAccountCookie must return nothing.
    std::optional<std::pair<const char*, qint16>> fields; // country, paying option
};

void expectRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // If expectRows is the caller, the name on each failure comes from SCOPED_TRACE.
        const std::optional<AccountCookieFields> read =
            setup::readAccountCookie(row.headers, QLatin1String(row.address));
        // Presence is compared first so row.fields is only dereferenced when both sides hold a
        // value. ASSERT_EQ returns from expectRows, so a mismatch skips the later rows.
        ASSERT_EQ(read.has_value(), row.fields.has_value());
        if (read) {
            EXPECT_EQ(read->country, QLatin1String(row.fields->first));
            EXPECT_EQ(read->payingOption, row.fields->second);
        }
    }
}

} // namespace

TEST(AccountCookie, PartsAsTheCheckReadsThem)
{
    const QString plain = QStringLiteral("WEBDAV_ID_jo=x_de_1; Path=/jo");
    // A plain token comes back unchanged, and the Base64 form of the same token comes back as the
    // same plain header.
    EXPECT_EQ(setup::decodeAccountCookie(plain, QStringLiteral("jo@zorva.de")), plain);
    EXPECT_EQ(setup::decodeAccountCookie(QStringLiteral("WEBDAV_ID_jo=eF9kZV8x; Path=/jo"),
                                         QStringLiteral("jo@zorva.de")),
              plain);
    // The fields are counted from the token's end, up to the ";": in "x_de_1" the last field is
    // the paying option "1" and the one before it the country "de".
    EXPECT_EQ(setup::readCountryToken(plain), QStringLiteral("de"));
    EXPECT_EQ(setup::readPayingOption(plain), QStringLiteral("1"));
    // Without a ";" there are no fields.
    EXPECT_EQ(setup::readCountryToken(QStringLiteral("WEBDAV_ID_jo=x_de_1")), QString());
    EXPECT_EQ(setup::readPayingOption(QStringLiteral("WEBDAV_ID_jo=x_de_1")), QString());
}

TEST(AccountCookie, Table)
{
    // A "_" inside the local part doesn't shift the fields because they are counted from the end.
    // In the "several headers" row, "jon" isn't taken for "jo", and of the two "jo" headers the
    // earlier one, "es", is the one read. 65536 doesn't fit the qint16 paying option, so that row
    // reads as nothing.
    expectRows({
        {"plain", {cookie("jo", "x_de_1")}, "jo@zorva.de", {{"de", 1}}},
        {"Base64", {cookie("jo", "eF9kZV8x")}, "jo@zorva.de", {{"de", 1}}},
        {"fr is the French brand", {cookie("jo", "x_fr_0")}, "jo@quilmail.fr", {{"quilmail", 0}}},
        {"a \"_\" in the local part", {cookie("jo_x", "x_nl_2")}, "jo_x@zorva.nl", {{"nl", 2}}},
        // The service spells the cookie's name in lower case.
        {"capitalised address, plain",
         {cookie("jo.doe", "s1_it_2")},
         "Jo.Doe@zorva.it",
         {{"it", 2}}},
        {"capitalised address, Base64",
         {cookie("jo.doe", base64("s1_se_1"))},
         "Jo.Doe@fjorn.se",
         {{"se", 1}}},
        {"several headers",
         {QStringLiteral("session=abc; Path=/"), cookie("jon", "s_de_1"),
          cookie("jo", base64("s_es_2")), cookie("jo", "s_at_0")},
         "jo@zorva.es",
         {{"es", 2}}},
        {"no header", {}, "jo@zorva.de", std::nullopt},
        {"only other cookies",
         {QStringLiteral("session=abc; Path=/"), cookie("jon", "s_de_1")},
         "jo@zorva.de",
         std::nullopt},
        {"no \";\"", {QStringLiteral("WEBDAV_ID_jo=x_de_1")}, "jo@zorva.de", std::nullopt},
        {"paying option not a number", {cookie("jo", "x_de_one")}, "jo@zorva.de", std::nullopt},
        {"paying option beyond 16 bits", {cookie("jo", "x_de_65536")}, "jo@zorva.de", std::nullopt},
        {"Base64 of a token without \"_\"",
         {cookie("jo", base64("x-de-1"))},
         "jo@zorva.de",
         std::nullopt},
        {"empty token", {cookie("jo", "")}, "jo@zorva.de", std::nullopt},
    });
}

TEST(AccountCookie, EveryCountryPlainAndBase64)
{
    // Each pair is a country token as the cookie spells it and the country it must read as. Two
    // spellings, "fr" and "fjorn", map to a different name.
    const std::pair<const char*, const char*> tokens[] = {
        {"fr", "quilmail"}, {"quilmail", "quilmail"},
        {"de", "de"},       {"se", "se"},
        {"fjorn", "se"},    {"nl", "nl"},
        {"uk", "uk"},       {"it", "it"},
        {"es", "es"},       {"at", "at"},
    };
    std::vector<Row> rows;
    // The rows keep raw pointers into these arrays. Reserving the full count up front means
    // push_back never reallocates, so those pointers stay valid until expectRows runs.
    std::vector<QByteArray> names;
    names.reserve(2 * std::size(tokens));
    for (const auto& [token, country] : tokens) {
        // For example, "0123456789abcdef_de_3": a long first field, then the country, then paying
        // option 3.
        const QByteArray plain = QByteArray("0123456789abcdef_") + token + "_3";
        names.push_back(QByteArray("plain ") + token);
        rows.push_back({names.back().constData(),
                        {cookie("jo", QString::fromLatin1(plain))},
                        "jo@zorva.co.uk",
                        {{country, 3}}});
        names.push_back(QByteArray("Base64 ") + token);
        rows.push_back({names.back().constData(),
                        {cookie("jo", base64(plain.constData()))},
                        "jo@zorva.co.uk",
                        {{country, 3}}});
    }
    expectRows(rows);
    // Every country the service knows has a token here.
    for (const QString& country : ServiceProfile::countries())
        EXPECT_TRUE(std::any_of(std::begin(tokens), std::end(tokens), [&](const auto& t) {
            return country == QLatin1String(t.second);
        })) << qPrintable(country);
}
