// The screen lock: while one holder has it, nobody else gets it; it comes free when the holder goes.
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ScreenLock::TScreenLock;

TEST(ScreenLockTest, OneHolderAtATime)
{
    auto first = std::make_unique<TScreenLock>();
    ASSERT_TRUE(first->Held());
    {
        TScreenLock second(100);
        EXPECT_FALSE(second.Held());
    }
    first.reset();
    TScreenLock third(5000);
    EXPECT_TRUE(third.Held());
}

} // namespace
