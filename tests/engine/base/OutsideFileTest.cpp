/*
 * Checks the two steps by which outside data enters the engine: reading a file under a kind's size
 * cap, then parsing JSON under limits on depth, string length and member count. Both are driven by
 * tables whose rows name the expected error, or leave it empty for success. Separate tests cover
 * reading just the start of a file and nesting far beyond the default depth.
 */
#include "engine/base/OutsideFile.hpp"
#include "engine/base/JsonText.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::FileKind;

// Replaces earlier content. The stream closes before the function returns, so a read that follows
// sees all the bytes.
void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

struct FileCase {
    const char* name;
    // Gets the full path and may create a file, link, folder, pipe or socket there, or nothing at
    // all.
    std::function<void(const fs::path&)> make; // makes "f" in the folder
    FileKind kind;
    const char* expected; // empty: read; else a part of the error
};

class OutsideFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(OutsideFileCases, ReadsOrRefusesWithAMessage) {
    pbtest::TempFolder folder;
    const FileCase& c = GetParam();
    fs::path file = folder / "f";
    c.make(file);
    auto bytes = engine::ReadOutsideFile(file, c.kind);
    // The field is a plain pointer, so it is turned into a string to test its content.
    if (std::string(c.expected).empty()) {
        ASSERT_TRUE(bytes.Ok()) << bytes.ErrorText();
        EXPECT_EQ(*bytes, "{\"a\": 1}");
    } else {
        ASSERT_FALSE(bytes.Ok());
        EXPECT_NE(bytes.ErrorText().find(c.expected), std::string::npos) << bytes.ErrorText();
        // Besides the reason, each refusal must give the path of the file.
        EXPECT_NE(bytes.ErrorText().find(file.string()), std::string::npos) << bytes.ErrorText();
    }
}

// Opening a FIFO in the ordinary way waits for a writer, and /dev/zero has no end, so a reader
// that did not check the file type would hang on those rows. Row names become test names and must
// be letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OutsideFileCases,
    ::testing::Values(
        FileCase{"Regular", [](const fs::path& f) { Write(f, "{\"a\": 1}"); },
                 engine::FileKinds::Config, ""},
        FileCase{"LinkToRegular",
                 [](const fs::path& f) {
                     // The real file sits beside the link: links are followed, and what counts is
                     // the type of the target.
                     Write(f.string() + ".real", "{\"a\": 1}");
                     fs::create_symlink(f.string() + ".real", f);
                 },
                 engine::FileKinds::Config, ""},
        FileCase{"Missing", [](const fs::path&) {}, engine::FileKinds::Config, "cannot open"},
        FileCase{"Folder", [](const fs::path& f) { fs::create_directory(f); },
                 engine::FileKinds::Target, "it is a folder"},
        FileCase{"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
                 engine::FileKinds::Config, "it is a FIFO"},
        FileCase{"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                 engine::FileKinds::Config, "it is a device"},
        FileCase{"Socket",
                 [](const fs::path& f) {
                     int s = socket(AF_UNIX, SOCK_STREAM, 0);
                     sockaddr_un a{};
                     a.sun_family = AF_UNIX;
                     std::snprintf(a.sun_path, sizeof a.sun_path, "%s", f.c_str());
                     ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
                     // The socket's entry stays in the folder after the descriptor is closed, so
                     // the read still meets a socket there.
                     close(s);
                 },
                 engine::FileKinds::Config, "cannot open"},
        FileCase{"LinkLoop", [](const fs::path& f) { fs::create_symlink(f, f); },
                 engine::FileKinds::Config, "cannot open"},
        FileCase{"TooLarge", [](const fs::path& f) { Write(f, std::string(1025, ' ')); },
                 FileKind{"test file", 1024}, "more than a test file may hold"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutsideFile, TheStartOfAFileIsReadUnderTheWholeFilesCap) {
    pbtest::TempFolder folder;
    Write(folder / "f", "0123456789");
    const FileKind kind{"test file", 10};
    // The third argument bounds how many bytes are returned, while the kind's cap applies to the
    // whole file. Ten bytes fit the cap of 10, and the first 4 come back.
    auto start = engine::ReadOutsideFile(folder / "f", kind, 4);
    ASSERT_TRUE(start.Ok()) << start.ErrorText();
    EXPECT_EQ(*start, "0123");
    // Asking for more than the file holds returns what there is.
    EXPECT_EQ(*engine::ReadOutsideFile(folder / "f", kind, 40), "0123456789");

    Write(folder / "f", "0123456789!");
    EXPECT_FALSE(engine::ReadOutsideFile(folder / "f", kind, 4).Ok()) << "11 bytes is too many";
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // A partial read refuses special files just as a full one does.
    auto fifo = engine::ReadOutsideFile(folder / "fifo", kind, 4);
    ASSERT_FALSE(fifo.Ok());
    EXPECT_NE(fifo.ErrorText().find("it is a FIFO"), std::string::npos) << fifo.ErrorText();
}

struct JsonCase {
    const char* name;
    std::string text;
    const char* expected; // empty: parses
};

class JsonCases : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonCases, ParsesOrSaysWhatAndWhere) {
    const JsonCase& c = GetParam();
    // At most 8 levels, 16 bytes in a string and 4 members in one object or array. The rows sit at
    // or just past these bounds.
    auto doc = engine::ParseJson(c.text, "x.json", engine::JsonLimits{8, 16, 4});
    if (std::string(c.expected).empty()) {
        EXPECT_TRUE(doc.Ok()) << doc.ErrorText();
    } else {
        ASSERT_FALSE(doc.Ok());
        // The whole message is compared, including the position.
        EXPECT_EQ(doc.ErrorText(), c.expected);
    }
}

// Columns count from 1. In TooDeep two spaces precede the brackets, so the ninth is at 2 + 9 = 11;
// Truncated has 6 characters, and its error lies one past them at 7. BracketsInStringsDoNotCount
// has 12 brackets, over the depth limit but within the 16 bytes a string may have.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonCases,
    ::testing::Values(
        JsonCase{"Plain", R"({"a": [1, 2, {"b": "c"}]})", ""},
        JsonCase{"AsDeepAsAllowed", std::string(8, '[') + std::string(8, ']'), ""},
        JsonCase{"TooDeep", "\n  " + std::string(9, '[') + std::string(9, ']'),
                 "x.json: line 2, column 11: nested deeper than 8 levels"},
        JsonCase{"BracketsInStringsDoNotCount", "[\"" + std::string(12, '[') + "\"]", ""},
        JsonCase{"Syntax", "{\n  \"a\": tru\n}",
                 "x.json: line 2, column 11: syntax error while parsing value - invalid "
                 "literal"},
        JsonCase{"Truncated", "{\"a\": ",
                 "x.json: line 1, column 7: syntax error while parsing value - unexpected "
                 "end of input; expected '[', '{', or a literal"},
        JsonCase{"LongString", R"(["01234567890123456"])", "x.json: a string longer than 16 bytes"},
        JsonCase{"ManyElements", "[1, 2, 3, 4, 5]",
                 "x.json: more than 4 members in one object or array"},
        JsonCase{"HugeNumber", "[1e400]",
                 "x.json: line 1, column 6: number overflow parsing '1e400'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonText, AHundredThousandLevelsAreRefusedNotFollowed) {
    // With no limits passed the default depth is 256, so the 257th bracket is the one reported. A
    // parser that recursed through every level could exhaust the stack.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto doc = engine::ParseJson(deep, "deep.json");
    ASSERT_FALSE(doc.Ok());
    EXPECT_EQ(doc.ErrorText(), "deep.json: line 1, column 257: nested deeper than 256 levels");
    std::string objects;
    for (int i = 0; i < 100000; ++i) {
        objects += "{\"a\":";
    }
    // The second parser gets equally deep objects that are never closed, and must also return an
    // error.
    auto ordered = engine::ParseOrderedJson(objects, "o.json");
    EXPECT_FALSE(ordered.Ok());
}

} // namespace
