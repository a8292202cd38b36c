#pragma once
// The running test's name, for scratch folder tags that differ from test to
// test.
#include <gtest/gtest.h>

#include <string>

namespace test_support {

inline std::string current_test_name() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? info->name() : "none";
}

}  // namespace test_support
