/*
 * Checks which camera scripts CameraScript::Parse reads and which it refuses, with one
 * parameterised test fed from a table. Each row holds a JSON text, the error expected and the
 * number of camera events. An empty error means the text must read; otherwise the message must
 * match word for word, so a change of wording or of an allowed range has to be made here too.
 */
#include "device/camera/CameraScript.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* name;
    std::string json;
    const char* error; // empty: reads
    size_t events = 0; // camera events read
};

class CameraScriptCases : public ::testing::TestWithParam<Case> {};

TEST_P(CameraScriptCases, ReadsOrRefusesWithTheEventAndField) {
    const Case& c = GetParam();
    auto script = device::CameraScript::Parse(c.json);
    if (std::string(c.error).empty()) {
        // The assertion ends the test here on a refusal, before the next line reaches through a
        // result that holds no script.
        ASSERT_TRUE(script.Ok()) << script.ErrorText();
        EXPECT_EQ(script->EventCount(), c.events);
    } else {
        ASSERT_FALSE(script.Ok());
        EXPECT_EQ(script.ErrorText(), c.error);
    }
}

// The list goes in without its enclosing brackets, so several events are simply joined by commas.
std::string Events(const std::string& list) {
    return R"({"events": [)" + list + "]}";
}

// An event whose type is not a string is passed over, not refused: TypeNull holds two events and
// counts one. In Deep the prefix takes 11 columns and its object is the first level, so the 256th
// bracket, at column 11 + 256 = 267, would open level 257 and is refused there.
INSTANTIATE_TEST_SUITE_P(
    Hostile, CameraScriptCases,
    ::testing::Values(
        Case{"Plain", Events(R"({"at": 0, "type": "camera", "blur": 2, "motionBlur": 9})"), "", 1},
        Case{"TypeNull", Events(R"({"at": 0, "type": null}, {"at": 0, "type": "camera"})"), "", 1},
        Case{"TypeNumber", Events(R"({"at": 0, "type": 7})"), "", 0},
        Case{"TypeArray", Events(R"({"at": 0, "type": ["camera"]})"), "", 0},
        Case{"HugeBlur", Events(R"({"at": 0, "type": "camera", "blur": 1e6})"),
             "camera script event 0: \"blur\" must be from 0 to 50"},
        Case{"HugeMotionBlur", Events(R"({"at": 0, "type": "camera", "motionBlur": 1e5})"),
             "camera script event 0: \"motionBlur\" must be from 0 to 400"},
        Case{"Bend", Events(R"({"at": 0, "type": "camera", "bend": 2.5, "bendFrom": 0.1})"), "", 1},
        Case{"BendPastTheEdge", Events(R"({"at": 0, "type": "camera", "bendFrom": 0.7})"),
             "camera script event 0: \"bendFrom\" must be from -0.5 to 0.5"},
        Case{"NegativeNoise", Events(R"({"at": 0, "type": "camera", "noise": -1})"),
             "camera script event 0: \"noise\" must be from 0 to 255"},
        Case{"BeyondFloat", Events(R"({"at": 0, "type": "camera", "tilt": 1e300})"),
             "camera script event 0: \"tilt\" must be from -1000000 to 1000000"},
        Case{"Deep", R"({"events": )" + std::string(100000, '['),
             "camera script: line 1, column 267: nested deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
