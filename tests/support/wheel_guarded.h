#pragma once

#include "shared/wheel_guard.h"

#include <gtest/gtest.h>

namespace orvane::test {

// The program installs the wheel guard with its theme, before any screen opens, so that a stray key or
// wheel on a drop-down changes no value. A test program whose screens must take keys as the program's do
// installs it the same way, before its first test:
//     const auto *const guarded = testing::AddGlobalTestEnvironment(new test::WheelGuarded);
class WheelGuarded : public testing::Environment
{
public:
    void SetUp() override { WheelGuard::install(); }
};

} // namespace orvane::test
