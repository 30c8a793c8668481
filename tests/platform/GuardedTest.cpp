/*
 * guarded runs a handler and returns false instead of letting any exception escape, logging one
 * level-1 line that starts with the handler's name; a thrown non-exception gets a fixed message.
 */
#include "platform/Guarded.h"
#include "LogRecorder.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace korz;

TEST(Guarded, AFailureIsLoggedUnderTheHandlersNameAndGoesNoFurther)
{
    korztest::LogRecorder log;
    EXPECT_TRUE(guarded("tmrQuote", [] {}));
    EXPECT_FALSE(guarded("tmrQuote", [] { throw std::runtime_error("bad row"); }));
    EXPECT_FALSE(guarded("mnuFraQuoteClick", [] { throw 42; }));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], std::make_pair(big5("tmrQuote：bad row"), 1));
    EXPECT_EQ(log.lines[1], std::make_pair(big5("mnuFraQuoteClick：未知的錯誤"), 1));
}
