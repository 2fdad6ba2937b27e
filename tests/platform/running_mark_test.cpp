/*
 * Checks that a named running mark reads as held from the first RunningMark built on the name
 * until the last one is destroyed, and that a longer name sharing its beginning is unaffected. The
 * clock's seconds in the name separate one run from the next.
 */
#include "platform/running_mark.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/system_info.h"

namespace {

TEST(RunningMark, HeldWhileAHolderLives) {
    const std::string name = "QvnMarkTest-" + std::to_string(platform::nowSeconds() % 1000000);
    EXPECT_FALSE(platform::isRunningMarkHeld(name));
    auto first = std::make_unique<platform::RunningMark>(name);
    auto second = std::make_unique<platform::RunningMark>(name);
    EXPECT_TRUE(platform::isRunningMarkHeld(name));
    first.reset();
    EXPECT_TRUE(platform::isRunningMarkHeld(name));  // two signers open: one still runs
    second.reset();
    EXPECT_FALSE(platform::isRunningMarkHeld(name));
    EXPECT_FALSE(platform::isRunningMarkHeld(name + "-other"));
#ifndef _WIN32
    std::remove((platform::tempFolder() + name + ".running").c_str());  // the lock file stays
#endif
}

}  // namespace
