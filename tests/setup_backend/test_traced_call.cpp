/*
 * Checks that failureOf turns a thrown standard exception into its message and a normal return
 * into no value. It also checks that tracedCall reports the same outcome as a bool, and that
 * RunCancelled escapes instead of counting as a failure.
 */
#include "install/RunCancellation.h"
#include "install/TracedCall.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

using namespace zrv::setup;

TEST(TracedCall, AFailureComesBackAsItsReasonAndARunThroughAsNothing)
{
    const struct
    {
        const char* what;
        std::function<void()> action;
        std::optional<QString> failure;
    } cases[] = {
        {"runs through", [] {}, std::nullopt},
        {"runtime error", [] { throw std::runtime_error("no such file"); },
         QStringLiteral("no such file")},
        {"logic error", [] { throw std::invalid_argument("bad name \xc3\xa4"); },
         QStringLiteral("bad name \u00e4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message's UTF-8 bytes come back decoded, so "\xc3\xa4" reads as ä.
        EXPECT_EQ(failureOf(QString::fromLatin1(c.what), c.action), c.failure);
        EXPECT_EQ(tracedCall(QString::fromLatin1(c.what), c.action), !c.failure.has_value());
    }
}

TEST(TracedCall, ACancelledRunIsNoFailureAndGoesThrough)
{
    EXPECT_THROW(failureOf(QStringLiteral("step"), [] { throw RunCancelled(); }), RunCancelled);
}
