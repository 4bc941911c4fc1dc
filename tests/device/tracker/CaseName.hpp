#pragma once
// Test names from the labels of table-driven cases ("tilted 60 about x" -> tilted_60_about_x).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace pbtest {

template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.label; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

} // namespace pbtest
