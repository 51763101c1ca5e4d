/*
 * Unit tests for the sign-up field reader and its free helpers. They cover number and flag parsing
 * from a field map, empty answers for absent fields, extracting an e-mail address from page text,
 * and printing step numbers. Tests that switch the default locale restore the C locale at their
 * end, so later tests parse with a point again.
 */
#include "signup/SignupFields.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>

namespace zrv::test {
namespace {

using setup::SignupFields;

TEST(SignupFields, NumbersReadWithAPointWhateverTheLocale)
{
    // The French locale's decimal separator is a comma. The cases show that parsing ignores it and
    // accepts only a point.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const struct
    {
        const char* value;
        std::optional<float> number;
    } cases[] = {{"3", 3.0f},           {"3.1", 3.1f},      {" 3.2 ", 3.2f},
                 {"3,1", std::nullopt}, {"", std::nullopt}, {"three", std::nullopt},
                 {"4e0", 4.0f}};
    for (const auto& c : cases) {
        const SignupFields fields({{QStringLiteral("totalSteps"), QLatin1String(c.value)}});
        EXPECT_EQ(fields.number(SignupFields::TotalSteps), c.number) << c.value;
    }
    // EXPECT failures don't return early, so this restore always runs.
    QLocale::setDefault(QLocale::c());
}

TEST(SignupFields, FlagsReadAsWordsOrNumbers)
{
    const struct
    {
        const char* value;
        std::optional<bool> flag;
    } cases[] = {{"true", true}, {"FALSE", false},      {"True", true},
                 {"0", false},   {"1", true},           {"-2", true},
                 {"0.0", false}, {"yes", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        const SignupFields fields({{QStringLiteral("ButtonNext"), QLatin1String(c.value)}});
        EXPECT_EQ(fields.flag(SignupFields::ButtonNext), c.flag) << c.value;
    }
}

TEST(SignupFields, AMissingFieldGivesNothing)
{
    // An empty map makes every accessor return an empty optional.
    const SignupFields fields({});
    EXPECT_FALSE(fields.text(SignupFields::SubmitCode));
    EXPECT_FALSE(fields.number(SignupFields::CurrentStep));
    EXPECT_FALSE(fields.flag(SignupFields::ButtonBack));
}

TEST(SignupFields, AddressFromThePageText)
{
    const struct
    {
        const char* text;
        const char* address;
    } cases[] = {
        // The service's last page: the address, a line break, then "To read ...".
        {"Your new address is ben@zorva.co.uk\nTo read your mail", "ben@zorva.co.uk"},
        {"Your new address is ben@zorva.co.uk\r\nTo read your mail", "ben@zorva.co.uk"},
        // Without the break the next word is glued on; only a trailing To is dropped.
        {"Your new address is ben@zorva.co.ukTo read", "ben@zorva.co.uk"},
        {"Hello Tom.Tomsen@zorva.co.uk\nTo", "Tom.Tomsen@zorva.co.uk"},
        // The first word is never taken; the first word with "@" after it is.
        {"a@b.c is x@y.org and z@w.org", "x@y.org"},
        {"No address here", ""},
        {"Your mail at @ the service", ""},
        {"Write to ben@\nTo", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::addressInPageText(QString::fromUtf8(c.text)), QString::fromUtf8(c.address))
            << c.text;
}

TEST(SignupFields, StepsPrintInTheirShortestFormWithAPoint)
{
    // German also uses a comma, yet the output must keep a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(setup::stepText(3.0f), QStringLiteral("3"));
    // The shortest form round-trips the float: 3.1f prints as "3.1", not its longer exact decimal.
    EXPECT_EQ(setup::stepText(3.1f), QStringLiteral("3.1"));
    EXPECT_EQ(setup::stepText(3.2f), QStringLiteral("3.2"));
    EXPECT_EQ(setup::stepText(0.0f), QStringLiteral("0"));
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace zrv::test
