/*
 * Checks how settings are layered, parsed, refused and reported. Values come from defaults, then
 * JSON text or a file, then command-line pairs, each layer overriding the one before, and
 * CheckDeclared afterwards compares the result with the declared keys. Most tests hold a
 * LogCapture while the Config works, because what is logged matters as much as what is returned: a
 * refusal has to say where and why without repeating a secret value.
 */
#include "engine/platform/Config.hpp"

#include "engine/base/PlatformLog.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

using engine::Config;

// Searches each logged line by itself, so a text spread over two lines is not found. Tests also
// use it to show that something was not logged, which covers only what was captured since the last
// Clear.
bool LogMentions(const engine::LogCapture& log, std::string_view text) {
    for (const std::string& line : log.Texts()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ConfigTest, DefaultsThenFileThenCommandLine) {
    Config config;
    config.SetDefault("web.site", "https://default.example");
    config.SetDefault("net.timeout", "50");
    config.SetDefault("email.host", "default-host");
    // A nested object and a dotted name reach the same kind of key: "host" inside "email" is read
    // as email.host, while "web.site" is written out whole. A null value leaves its key unset.
    ASSERT_TRUE(config.LoadText(R"({"email": {"host": "file-host", "port": 8443, "tls": true},
                                    "web.site": "https://file.example", "empty": null})"));
    // A pair splits at its first equals sign, so "eq=a=b" sets eq to "a=b".
    ASSERT_TRUE(config.ApplyOverrides({"email.host=cli-host", "flag=0", "eq=a=b"}));

    EXPECT_EQ(config.GetString("web.site"), "https://file.example");
    EXPECT_EQ(config.GetString("email.host"), "cli-host");
    EXPECT_EQ(config.GetString("eq"), "a=b");
    EXPECT_EQ(config.GetInt("net.timeout"), 50);
    EXPECT_EQ(config.GetInt("email.port"), 8443);
    EXPECT_TRUE(config.GetBool("email.tls"));
    // The fallback of true would show if 0 were not understood as a switch value.
    EXPECT_FALSE(config.GetBool("flag", true));
    EXPECT_FALSE(config.Has("empty"));
    EXPECT_EQ(config.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(config.GetInt("web.site", -1), -1);        // not a number
    EXPECT_EQ(config.GetBool("email.host", true), true); // not a flag
}

TEST(ConfigTest, FileOnDiskAndItsFailures) {
    pbtest::TempFolder dir;
    engine::LogCapture log;
    Config config;
    EXPECT_TRUE(config.Load(dir / "absent.json")); // nothing configured yet is fine
    EXPECT_FALSE(config.Load(dir / "absent.json", Config::Missing::Error)); // one asked for
    EXPECT_TRUE(LogMentions(log, "config: no file at " + (dir / "absent.json").string()));

    std::ofstream(dir / "config.json") << R"({"email": {"apiToken": "s3cr3t"}})";
    // Mode 0644 lets group and others read the file. That earns a warning, but the file still
    // loads.
    std::filesystem::permissions(dir / "config.json", std::filesystem::perms(0644));
    ASSERT_TRUE(config.Load(dir / "config.json"));
    EXPECT_EQ(config.GetString("email.apiToken"), "s3cr3t");
    EXPECT_TRUE(LogMentions(log, "other users can read it"));

    // Without this the warning from the 0644 load would still be captured and the check for its
    // absence would fail.
    log.Clear();
    std::filesystem::permissions(dir / "config.json", std::filesystem::perms(0600));
    ASSERT_TRUE(config.Load(dir / "config.json"));
    EXPECT_FALSE(LogMentions(log, "other users"));

    // The first text breaks off before its closing braces; the second is valid JSON but an array,
    // not an object. Both carry the secret, so neither error may quote the input.
    for (const char* broken : {R"({"email": {"apiToken": "s3cr3t")", R"(["s3cr3t"])"}) {
        std::ofstream(dir / "broken.json") << broken;
        EXPECT_FALSE(config.Load(dir / "broken.json"));
    }
    EXPECT_TRUE(LogMentions(log, "not a JSON object"));
    EXPECT_FALSE(LogMentions(log, "s3cr3t"));
}

TEST(ConfigTest, CommandLinePairsNeverLogValues) {
    engine::LogCapture log;
    Config config;
    EXPECT_TRUE(config.Set("email.apiToken=t0ken"));
    EXPECT_FALSE(config.Set("email.apiToken:t0ken2"));
    EXPECT_FALSE(config.Set("=t0ken3"));
    // One malformed pair makes the whole call return false, yet it does not stop the pairs that
    // follow.
    EXPECT_FALSE(config.ApplyOverrides({"a=1", "bad", "b=2"}));
    EXPECT_EQ(config.GetInt("b"), 2); // the pairs after a bad one still apply
    EXPECT_TRUE(LogMentions(log, "email.apiToken"));
    // This one search covers t0ken, t0ken2 and t0ken3, since each contains the text. The key may
    // be named in the log, the value may not.
    EXPECT_FALSE(LogMentions(log, "t0ken"));
}

TEST(ConfigTest, ParseErrorsNameTheLineAndColumn) {
    struct Case {
        const char* text;
        const char* where;
    };
    // Lines and columns count from 1. In the first text the 2 stands where a colon belongs, after
    // two spaces, "b" and a space, so at column 7. The second is 14 characters long and ends too
    // early, which is reported one past its end, at column 15.
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", "cfg: line 3, column 7: "},
        {"{\"a\": \"s3cr3t\"", "cfg: line 1, column 15: "},
        {"", "cfg: line 1, column 1: "},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        Config config;
        engine::Status loaded = config.LoadText(c.text, "cfg");
        ASSERT_FALSE(loaded) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(loaded.ErrorText().rfind(c.where, 0), 0u) << loaded.ErrorText();
        EXPECT_FALSE(LogMentions(log, "s3cr3t"));
    }
}

TEST(ConfigTest, DeclaredKeysCheckKindsAndNames) {
    // Declarations belong to the class, not to one Config, so every Config made below is checked
    // against them.
    Config::Declare("test.count", engine::ConfigType::WholeNumber, "3");
    Config::Declare("test.on", engine::ConfigType::Switch, "false");
    Config::Declare("test.name", engine::ConfigType::Text);
    struct Case {
        std::vector<std::string> pairs;
        const char* file;
        const char* error; // empty: accepted
    };
    // An unknown key is an error on the command line but accepted from a file, as "newer.key"
    // shows. Switch words ignore case, as in TRUE, and a number must use up the whole text, so
    // 12abc and an empty value are refused.
    const Case cases[] = {
        {{"test.count=12", "test.on=TRUE", "test.name=anything"}, "{}", ""},
        {{"test.count=-4"}, R"({"test": {"on": false}, "newer.key": 1})", ""},
        {{"test.cuont=1"}, "{}", "--set test.cuont: unknown key; known keys: "},
        {{"test.count=12abc"}, "{}", "--set test.count: must be a whole number"},
        {{"test.count="}, "{}", "--set test.count: must be a whole number"},
        {{"test.on=yes"}, "{}", "--set test.on: must be true, false, 1 or 0"},
        {{}, R"({"test": {"count": "s3cr3t"}})", "config file: test.count must be a whole number"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        Config config;
        ASSERT_TRUE(config.LoadText(c.file));
        // Applying a well-formed pair succeeds even when its key or value is wrong; only
        // CheckDeclared finds that.
        ASSERT_TRUE(config.ApplyOverrides(c.pairs));
        engine::Status checked = config.CheckDeclared();
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(checked) << checked.ErrorText();
        } else {
            ASSERT_FALSE(checked);
            EXPECT_TRUE(checked.ErrorText().starts_with(c.error)) << checked.ErrorText();
        }
        EXPECT_FALSE(LogMentions(log, "s3cr3t"));
    }
    // The keys were declared as count, on, name but are listed by name.
    EXPECT_NE(Config::KnownKeys().find("test.count, test.name, test.on"), std::string::npos);
}

TEST(ConfigTest, SecretKeys) {
    for (const char* key : {"email.apiToken", "service.password", "client_secret", "maps.apiKey"}) {
        EXPECT_TRUE(Config::IsSecret(key)) << key;
    }
    // The word "key" in keyboard.layout does not make it a secret.
    for (const char* key : {"email.host", "keyboard.layout", "web.site"}) {
        EXPECT_FALSE(Config::IsSecret(key)) << key;
    }
}

TEST(ConfigTest, FilesThatAreNoConfigurationAreRefusedWithWhereAndWhy) {
    pbtest::TempFolder dir;
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* error;
    };
    const Case cases[] = {
        {"devzero", [](const auto& f) { std::filesystem::create_symlink("/dev/zero", f); },
         "it is a device"},
        {"fifo", [](const auto& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, "it is a FIFO"},
        {"folder", [](const auto& f) { std::filesystem::create_directory(f); }, "it is a folder"},
        {"deep",
         [](const auto& f) {
             std::ofstream out(f);
             // Each level adds five characters, so 256 levels fill columns 1 to 1280 and the brace
             // of level 257 is at column 1281. Parsing has to stop there, long before the 100000
             // levels written.
             for (int i = 0; i < 100000; ++i) {
                 out << "{\"a\":";
             }
         },
         "line 1, column 1281: nested deeper than 256 levels"},
        {"syntax", [](const auto& f) { std::ofstream(f) << "{\n  \"a\": 1,\n  }"; },
         "line 3, column 3: syntax error while parsing object key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        std::filesystem::path file = dir / c.name;
        c.make(file);
        Config config;
        EXPECT_FALSE(config.Load(file, Config::Missing::Error));
        EXPECT_TRUE(LogMentions(log, file.string())) << c.name;
        EXPECT_TRUE(LogMentions(log, c.error)) << c.name;
    }
}

} // namespace
