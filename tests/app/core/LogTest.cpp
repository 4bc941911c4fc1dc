/*
 * Checks how log text is formatted and how it reaches the platform log, the console text and the
 * file, or none of them when logging is off. The switches and the kept texts are class-wide, so
 * the fixture resets them around each test and a test may change them without restoring them.
 * Lines sent to the platform log are read back through the LogCapture member.
 */
#include "app/core/Log.hpp"

#include "app/core/ClassWideFields.hpp"
#include "app/core/MainScene.hpp"
#include "engine/assets/Assets.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Restores the class-wide switches after each test.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override { app::ResetClassWideFields(); }
    void TearDown() override { app::ResetClassWideFields(); }
    engine::LogCapture log;
};

struct FormatCase {
    std::string text;
    std::vector<std::string_view> tags;
    std::string expected;
};

TEST_F(LogTest, TextProcessingTrimsAndWrapsTags) {
    // Tags wrap from the inside out: the first in the list ends up nearest the text and the last
    // outermost. A closing tag keeps only the part before the first '=', and an opening tag drops
    // what follows a second one.
    const std::vector<FormatCase> cases = {
        {"plain", {}, "plain"},
        {std::string(200, 'a'), {}, std::string(160, 'a')},
        {std::string(160, 'b'), {}, std::string(160, 'b')},
        {"Escape Key EVENT",
         {"b", "size=14", "color=red"},
         "<color=red><size=14><b>Escape Key EVENT</b></size></color>"},
        {"x", {"a=b=c"}, "<a=b>x</a>"},
        {"x", {"i", "i"}, "<i><i>x</i></i>"},
        // 161 two-byte characters: cut on a character boundary.
        {[] {
             // These are 322 bytes, of which 320 have to remain: the limit of 160 counts
             // characters, not bytes.
             std::string s;
             for (int i = 0; i < 161; ++i) {
                 s += "\xc3\xa9";
             }
             return s;
         }(),
         {},
         [] {
             std::string s;
             for (int i = 0; i < 160; ++i) {
                 s += "\xc3\xa9";
             }
             return s;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::Log::TextProcessing(c.text, c.tags), c.expected) << c.text;
    }
}

TEST_F(LogTest, TrimCanBeSwitchedOff) {
    app::Log::isTrimEnable = false;
    std::string text(200, 'z');
    EXPECT_EQ(app::Log::TextProcessing(text, {}), text);
}

TEST_F(LogTest, LevelsReachThePlatformLog) {
    app::Log::Write("info line");
    app::Log::Write("tagged", {"b"});
    app::Log::Warning("warn line");
    app::Log::Error("error line");
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
    EXPECT_EQ(lines[0].text, "info line");
    EXPECT_EQ(lines[1].text, "<b>tagged</b>");
    EXPECT_EQ(lines[2].level, engine::LogLevel::Warning);
    EXPECT_EQ(lines[2].text, "warn line");
    EXPECT_EQ(lines[3].level, engine::LogLevel::Error);
    // A match at position 0 means the line starts with this text; the stack that follows varies,
    // so the line is not compared whole.
    EXPECT_EQ(lines[3].text.rfind("error line Stack:", 0), 0u);
    // A real stack with readable names where the binary exports them.
    EXPECT_NE(lines[3].text.find("app::Log::Error"), std::string::npos) << lines[3].text;
}

TEST_F(LogTest, LoggingOffProducesNothing) {
    // This switch outranks the console switch below: no line is kept anywhere, and even
    // TextProcessing returns an empty string.
    app::Log::isLogEnadle = false;
    app::Log::isSaveToLogConsoleEnable = true;
    app::Log::Write("a");
    app::Log::Warning("b");
    app::Log::Error("c");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(app::Log::TextProcessing("d", {}), "");
    EXPECT_EQ(app::Log::textFromLogConsole, "");
}

TEST_F(LogTest, ConsoleTextRestartsAfterTheLimit) {
    app::Log::isSaveToLogConsoleEnable = true;
    // L1 sets the count to 0, L2 to L11 raise it to 10, and L12 would make it 11.
    for (int i = 1; i <= 12; ++i) {
        app::Log::Write("L" + std::to_string(i));
    }
    // The first line restarts (count 11 > 10), then ten lines append, the twelfth restarts again.
    EXPECT_EQ(app::Log::textFromLogConsole, "L12");
    EXPECT_EQ(app::Log::consoleLogMessageCount, 0);
    app::Log::Write("L13");
    EXPECT_EQ(app::Log::textFromLogConsole, "L12\nL13");
}

TEST_F(LogTest, FileHoldsThisRunsUntrimmedLines) {
    // Declared before the world, so it is destroyed after it.
    pbtest::TempFolder dir;
    pbtest::HeadlessWorld headless;
    // Before the root starts there is no folder: the text is kept, no file is written.
    app::Log::isSaveToFileEnable = true;
    app::Log::Write("early");
    EXPECT_EQ(app::Log::pathForDocumentsFile("LOG.txt"), "");
    EXPECT_EQ(app::Log::textFromFile, "\nearly");

    // Has to be set before the first step, because the log folder is placed beside this root:
    // dir/Data leads to dir/logs.
    headless.world.GetService<engine::Assets>().SetRoot(dir / "Data");
    app::BuildMainScene(headless.world);
    headless.Step();
    EXPECT_EQ(app::Log::pathForDocumentsFile("LOG.txt"), (dir / "logs" / "LOG.txt").string());
    app::Log::isSaveToFileEnable = true; // the root's world started the fields afresh
    std::string longText(200, 'q');
    app::Log::Write("first", {"b"});
    app::Log::Write(longText);
    std::ifstream in(dir / "logs" / "LOG.txt", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // The file gets neither the b tag nor the cut at 160 characters, and a newline leads each
    // line. The text "early" is absent because the fields were started afresh in between.
    EXPECT_EQ(content.str(), "\nfirst\n" + longText);
}

} // namespace
