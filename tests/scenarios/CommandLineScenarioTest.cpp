// The program as a user starts it: command lines, their exit status and the first line they print
// that is not a log line. Every run has its own HOME, data and state folders.
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

#ifdef PB_APP
namespace {

// What one run of the program left behind. The status stays -1, which no case expects, when the
// program could not be started or did not exit normally. firstLine stays empty when there were
// only log lines or blank ones.
struct Outcome {
    int status = -1;
    std::string firstLine;
};

// Replaces every occurrence and continues behind the inserted text, so a replacement that contains
// the searched text is not replaced again. The searched text must not be empty, or the loop would
// not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

Outcome RunProgram(const pbtest::TempFolder& dir, const std::string& arguments) {
    const std::string home = (dir / "home").string();
    // The arguments go in unquoted, so the shell splits them and one string can hold several
    // options; callers quote the paths they add. PB_APP is a string literal joined to its
    // neighbours at compile time. Error output is merged into the pipe, so messages are found on
    // whichever stream they were printed.
    const std::string command = "env HOME='" + home + "' XDG_STATE_HOME='" + home +
                                "/state' XDG_CONFIG_HOME='" + home + "/config' '" PB_APP "' " +
                                arguments + " 2>&1";
    Outcome out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::array<char, 4096> buffer{};
    // Reads to the end even after the first message is found, so the program can finish and is not
    // stopped by writing to a closed pipe.
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        std::string line = buffer.data();
        // Log lines begin with a bracket. A blank line leaves firstLine empty, so the next line
        // gets its chance.
        if (out.firstLine.empty() && !line.starts_with("[")) {
            out.firstLine = line.substr(0, line.find('\n'));
        }
    }
    int raw = pclose(pipe);
    // pclose returns a wait status and not the exit code, which has to be taken out of it; on
    // Linux an exit with 2 arrives as 512.
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// One command line and what it must give. An empty firstLine is stricter than a prefix: the run
// may then print nothing but log lines.
struct Case {
    const char* arguments; // {dir} is the test's folder
    int status;
    const char* firstLine; // the line starts so
};

TEST(CommandLineScenarioTest, ExitStatusAndFirstMessage) {
    pbtest::TempFolder dir;
    std::ofstream(dir / "broken.json") << "{\n  \"email\": {\"host\": \"x\"\n";
    std::ofstream(dir / "wrong.json") << R"({"email": {"port": "many"}})";
    // Holds a key the program does not know, and the run must still succeed, whereas an unknown
    // key given with --set ends with status 2.
    std::ofstream(dir / "fine.json") << R"({"email": {"port": 8443}, "later.key": 1})";
    // The cases expect status 2 for a bad argument or configuration and 1 for a camera source that
    // can't be opened. Many expected texts stop early, so the rest of the message may vary.
    const Case cases[] = {
        {"--version", 0, "picturebook " PB_VERSION},
        {"--help", 0, "picturebook " PB_VERSION ": point the camera"},
        {"--bogus", 2, "The following argument was not expected: --bogus"},
        {"--frames abc", 2, "picturebook: --frames must be a whole number \u2265 0, got 'abc'"},
        {"--frames 1.5", 2, "picturebook: --frames must be a whole number \u2265 0, got '1.5'"},
        {"--frames -1", 2, "picturebook: --frames must be from 0 to 100000000, got '-1'"},
        {"--frames 99999999999999999999999999999999999999", 2,
         "picturebook: --frames must be from 0 to 100000000, got '999999999999999999999999...'"},
        {"--every 0", 2, "picturebook: --every must be from 1 to 100000000, got '0'"},
        {"--dt 0", 2, "picturebook: --dt must be a number of seconds, 0 < dt \u2264 1, got '0'"},
        {"--dt nan", 2,
         "picturebook: --dt must be a number of seconds, 0 < dt \u2264 1, got 'nan'"},
        {"--dt 1.5", 2, "picturebook: --dt must be a number of seconds, 0 < dt \u2264 1"},
        {"--dt x", 2, "picturebook: --dt must be a number of seconds, 0 < dt \u2264 1, got 'x'"},
        {"--log-level loud", 2, "--log-level: loud not in {info,warning,error}"},
        {"--no-config --set nonsense", 2, "picturebook: --set needs key=value"},
        {"--no-config --set foo=bar", 2,
         "picturebook: --set foo: unknown key; known keys: app.packageIdentifier, "},
        {"--no-config --set email.port=abc", 2,
         "picturebook: --set email.port: must be a whole number"},
        {"--no-config --set intro.skip=perhaps", 2,
         "picturebook: --set intro.skip: must be true, false, 1 or 0"},
        {"--config {dir}/broken.json", 2, "picturebook: {dir}/broken.json: line 3, column 1: "},
        {"--config {dir}/absent.json", 2, "picturebook: config: no file at {dir}/absent.json"},
        {"--config {dir}/wrong.json", 2,
         "picturebook: config file: email.port must be a whole number"},
        {"--headless --frames 3 --dt 0.5 --config {dir}/fine.json --set intro.skip=1", 0, ""},
        {"--headless --frames 2 --no-config --skip-intro", 0, ""},
        {"--headless --frames 2 --no-config --camera {dir}/nope.mp4", 1,
         "picturebook: camera {dir}/nope.mp4: there is no video file or picture folder at "},
        {"--headless --frames 2 --no-config --camera folder:{dir}/absent", 1,
         "picturebook: camera folder:{dir}/absent: "},
    };
    for (const Case& c : cases) {
        // The folder is filled into both the arguments and the expected text, because the messages
        // repeat the path. Every case also gets the same data folder.
        const std::string arguments = Replace(c.arguments, "{dir}", dir.Path().string()) +
                                      " --data-dir '" + (dir / "data").string() + "'";
        const std::string expected = Replace(c.firstLine, "{dir}", dir.Path().string());
        Outcome out = RunProgram(dir, arguments);
        EXPECT_EQ(out.status, c.status) << c.arguments;
        // Every string starts with the empty one, so a prefix check would prove nothing here.
        if (expected.empty()) {
            EXPECT_EQ(out.firstLine, "") << c.arguments;
        } else {
            EXPECT_TRUE(out.firstLine.starts_with(expected))
                << c.arguments << "\n  got: " << out.firstLine << "\n  want: " << expected;
        }
    }
}

// The log file goes to the desktop's state folder, or into the data folder given instead.
TEST(CommandLineScenarioTest, LogFileInTheStateFolder) {
    pbtest::TempFolder dir;
    // Runs without --data-dir, so the log has to go to the state folder that RunProgram sets,
    // under home/state.
    ASSERT_EQ(RunProgram(dir, "--headless --frames 2 --no-config").status, 0);
    std::ifstream desktop(dir / "home/state/picturebook/picturebook.log");
    std::string first;
    ASSERT_TRUE(std::getline(desktop, first)) << "no log in XDG_STATE_HOME";
    EXPECT_NE(first.find("[info]"), std::string::npos) << first;

    // Now the data folder takes over, and the log lies directly in its state folder without the
    // picturebook level in between. The different path keeps the first run's log from satisfying
    // this check.
    ASSERT_EQ(RunProgram(dir, "--headless --frames 2 --no-config --data-dir '" +
                                  (dir / "data").string() + "' --skip-intro")
                  .status,
              0);
    EXPECT_TRUE(std::filesystem::exists(dir / "data/state/picturebook.log"));
}

} // namespace
#endif
