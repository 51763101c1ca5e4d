/*
 * Checks the COM-style pieces of the platform layer: Guid parsing and formatting, the mapping
 * between language error numbers and HRESULTs, the pending error information that setErrorInfo
 * leaves and throwIfFailed or takeErrorInfo consume, and ComPtr's reference counting. The Guid
 * checks run as parameterised suites, so each text reports as its own test. The error-info test
 * depends on order: information set before a failing throwIfFailed is used by that call and is
 * gone for the next one.
 */
#include "com/ComInterfaces.h"
#include "com/ComPtr.h"
#include "com/ComTypes.h"
#include "com/ErrorInfo.h"

#include <gtest/gtest.h>

using namespace zrv;

namespace {

// One round-trip case: the text handed to parse and the uppercase braced form that toString must
// give back for it.
struct GuidText
{
    const char* text;
    const char* canonical;
};

class GuidRoundTrip : public testing::TestWithParam<GuidText>
{
};

TEST_P(GuidRoundTrip, ParsesAndFormatsInCanonicalForm)
{
    // Lowercase and mixed-case hex digits are accepted, as the second and fourth cases show; only
    // the formatted text is uppercase.
    const std::optional<Guid> guid = Guid::parse(QString::fromLatin1(GetParam().text));
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->toString(), QString::fromLatin1(GetParam().canonical));
    // Parsing the formatted text again must give an equal Guid, so formatting loses no bits.
    EXPECT_EQ(Guid::parse(guid->toString()), guid);
}

INSTANTIATE_TEST_SUITE_P(Texts, GuidRoundTrip,
                         testing::Values(GuidText{"{8E15CECC-C94C-44D6-9DDF-FC84C609A1AF}",
                                                  "{8E15CECC-C94C-44D6-9DDF-FC84C609A1AF}"},
                                         GuidText{"{fc454515-563b-4720-8078-450bd984411c}",
                                                  "{FC454515-563B-4720-8078-450BD984411C}"},
                                         GuidText{"{00000000-0000-0000-C000-000000000046}",
                                                  "{00000000-0000-0000-C000-000000000046}"},
                                         GuidText{"{0A0b0C0d-0000-000F-0001-00000000000a}",
                                                  "{0A0B0C0D-0000-000F-0001-00000000000A}"}));

TEST(Guid, FieldsFollowTheTextInItsByteOrder)
{
    // literal works in a constant expression. The groups fill the fields left to right: the fourth
    // group B222 gives data4[0] = 0xB2 and data4[1] = 0x22, and the last group fills data4[2] to
    // data4[7].
    constexpr Guid guid = Guid::literal("{2B9AF471-AA25-4256-B222-A6E99ABE7110}");
    EXPECT_EQ(guid.data1, 0x2B9AF471u);
    EXPECT_EQ(guid.data2, 0xAA25u);
    EXPECT_EQ(guid.data3, 0x4256u);
    const std::array<std::uint8_t, 8> tail{0xB2, 0x22, 0xA6, 0xE9, 0x9A, 0xBE, 0x71, 0x10};
    EXPECT_EQ(guid.data4, tail);
    // IUnknown's IID must equal the third round-trip text, {00000000-0000-0000-C000-000000000046},
    // built here field by field.
    EXPECT_EQ(IUnknown::IID, (Guid{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}));
}

class GuidRejects : public testing::TestWithParam<QString>
{
};

TEST_P(GuidRejects, MalformedText)
{
    EXPECT_FALSE(Guid::parse(GetParam()));
}

// Each text breaks one rule: a null string, no braces, a missing closing brace, a trailing
// character, eleven digits in the last group, a non-hex letter, a misplaced hyphen, parentheses, a
// non-ASCII letter, and a leading space.
INSTANTIATE_TEST_SUITE_P(
    Texts, GuidRejects,
    testing::Values(QString(), QStringLiteral("8E15CECC-C94C-44D6-9DDF-FC84C609A1AF"),
                    QStringLiteral("{8E15CECC-C94C-44D6-9DDF-FC84C609A1AF"),
                    QStringLiteral("{8E15CECC-C94C-44D6-9DDF-FC84C609A1AF}x"),
                    QStringLiteral("{8E15CECC-C94C-44D6-9DDF-FC84C609A1A}"),
                    QStringLiteral("{8E15CECG-C94C-44D6-9DDF-FC84C609A1AF}"),
                    QStringLiteral("{8E15CECC-C94C44D6--9DDF-FC84C609A1AF}"),
                    QStringLiteral("(8E15CECC-C94C-44D6-9DDF-FC84C609A1AF)"),
                    QStringLiteral("{8E15CECC-C94C-44D6-9DDF-FC84C609A1A\u00C9}"),
                    QStringLiteral(" {8E15CECC-C94C-44D6-9DDF-FC84C609A1AF}")));

TEST(ErrorNumbers, LanguageErrorsTravelInTheControlFacility)
{
    struct Case
    {
        std::int32_t number;
        HRESULT status;
    };
    // A number n maps to 0x800A0000 plus n in the low 16 bits: 91 = 0x5B gives 0x800A005B, and
    // 65535 is the largest that fits. The last two rows show that a value that is already an
    // HRESULT passes through both functions unchanged.
    const Case cases[] = {
        {13, hresult(0x800A000Du)},
        {91, hresult(0x800A005Bu)},
        {65535, hresult(0x800AFFFFu)},
        {REGDB_E_CLASSNOTREG, REGDB_E_CLASSNOTREG},
        {E_FAIL, E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hresultFromErrorNumber(c.number), c.status) << c.number;
        EXPECT_EQ(errorNumberFromHresult(c.status), c.number) << c.number;
    }
}

TEST(ErrorInfo, FailedStatusBecomesTheErrorTheMethodLeft)
{
    // The source and description stay pending until the next failing status. throwIfFailed then
    // builds the ComError from them and recovers the number 13 from the status.
    setErrorInfo(QStringLiteral("zrv_test"), QStringLiteral("it broke"));
    try {
        throwIfFailed(hresultFromErrorNumber(13));
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), 13);
        EXPECT_EQ(error.source(), QStringLiteral("zrv_test"));
        EXPECT_EQ(error.description(), QStringLiteral("it broke"));
    }
    // Taken once: a later failure without information gets the platform's text.
    try {
        throwIfFailed(REGDB_E_CLASSNOTREG);
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.number(), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(error.description(), QStringLiteral("Class not registered"));
    }
}

TEST(ErrorInfo, ReportedErrorNeverReadsAsSuccess)
{
    // A ComError numbered 0 would map to a success status, so reportError answers E_FAIL instead.
    // Number 5 maps to 0x800A0005, following the rule above.
    EXPECT_EQ(reportError(ComError(0, {}, QStringLiteral("zero"))), E_FAIL);
    EXPECT_EQ(reportError(ComError(5, {}, QStringLiteral("call"))), hresult(0x800A0005u));
    // Discards whatever the two reportError calls left pending, so takeErrorInfo finds nothing.
    clearErrorInfo();
    EXPECT_FALSE(takeErrorInfo());
}

// Counts its live instances, to see that ComPtr balances its references.
class Counted final : public IUnknown
{
public:
    // Shared by every instance; the ComPtr test reads it to see whether its single object has been
    // destroyed.
    static inline int alive = 0;
    Counted() { ++alive; }

    HRESULT QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
    std::uint32_t AddRef() override { return ++m_references; }
    // Deletes the object when the count reaches zero and returns the count that is left, so
    // callers can see the last release.
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0) {
            --alive;
            delete this;
        }
        return left;
    }

private:
    // Private, so only Release can destroy an instance.
    ~Counted() = default;
    // Starts at one for the creator's reference. ComPtr::adopt must take over that reference
    // without adding one, or alive would never return to 0.
    std::uint32_t m_references = 1;
};

TEST(ComPtr, BalancesReferencesOnCopyMoveAndReset)
{
    {
        ComPtr<IUnknown> first = ComPtr<IUnknown>::adopt(new Counted);
        // The copy adds a reference (count 2). The move hands first's reference to moved and
        // leaves first empty.
        ComPtr<IUnknown> copy = first;
        ComPtr<IUnknown> moved = std::move(first);
        EXPECT_FALSE(first);
        // After the reset, moved holds the only reference, so the object is still alive.
        copy.reset();
        EXPECT_EQ(Counted::alive, 1);
        ComPtr<IUnknown> shared(moved.get()); // takes its own reference
        // shared's own reference keeps the object alive until the scope ends and it releases the
        // last one.
        moved = nullptr;
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
