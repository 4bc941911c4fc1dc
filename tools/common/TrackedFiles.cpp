/*
 * Decides whether a tool may write its outputs by asking git which files it tracks. A child git
 * process lists the names, which are gathered in a set; each output is then made canonical, turned
 * into a path relative to the source tree and looked up there. MayOverwrite turns the matches into
 * a yes or no with a message on stderr. It writes none of the outputs itself, so a caller must ask
 * it before opening them.
 */
#include "tools/common/TrackedFiles.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <system_error>

extern char** environ;

namespace tools {
namespace fs = std::filesystem;
namespace {

// Every file git tracks in the source tree, relative to it; nullopt-like false without git.
bool TrackedFiles(std::set<std::string>& out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string source = PB_SOURCE_DIR;
    char* args[] = {const_cast<char*>("git"),      const_cast<char*>("-C"), source.data(),
                    const_cast<char*>("ls-files"), const_cast<char*>("-z"), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "git", &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end before reading: read reports the end only when no
    // write end is left open, so the loop below would otherwise wait forever.
    close(pipeEnds[1]);
    if (rc != 0) {
        close(pipeEnds[0]);
        return false;
    }
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, because git would block on a full pipe and never
    // exit.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    // The -z option ends each name with a NUL and leaves unusual characters unquoted, so "a", NUL,
    // "b/c", NUL gives the two names a and b/c.
    for (size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos;
         start = end + 1) {
        out.insert(text.substr(start, end - start));
    }
    return true;
}

} // namespace

std::vector<fs::path> TrackedAmong(const std::vector<fs::path>& outputs) {
    std::set<std::string> tracked;
    bool git = TrackedFiles(tracked);
    std::error_code ec;
    const fs::path source = fs::weakly_canonical(PB_SOURCE_DIR, ec);
    std::vector<fs::path> found;
    for (const fs::path& file : outputs) {
        if (!fs::is_regular_file(file, ec)) {
            continue;
        }
        fs::path relative = fs::weakly_canonical(file, ec).lexically_relative(source);
        // A file outside the tree gets a path that climbs out of it: with the source at /a/b,
        // /a/c/x becomes ../c/x and is skipped.
        if (relative.empty() || relative.native().starts_with("..")) {
            continue;
        }
        if (!git || tracked.contains(relative.generic_string())) {
            found.push_back(file);
        }
    }
    return found;
}

bool MayOverwrite(const char* tool, const std::vector<fs::path>& outputs, bool force) {
    std::vector<fs::path> tracked = TrackedAmong(outputs);
    if (tracked.empty()) {
        return true;
    }
    if (force) {
        std::fprintf(stderr, "%s: overwriting %zu tracked files (--force)\n", tool, tracked.size());
        return true;
    }
    std::fprintf(stderr, "%s: would overwrite %zu files tracked in the source tree:\n", tool,
                 tracked.size());
    for (size_t i = 0; i < tracked.size() && i < 10; ++i) {
        std::fprintf(stderr, "  %s\n", tracked[i].c_str());
    }
    // With 13 files, ten are named above and this line reports 3 more.
    if (tracked.size() > 10) {
        std::fprintf(stderr, "  ... and %zu more\n", tracked.size() - 10);
    }
    std::fprintf(stderr, "%s: nothing written; --force overwrites them, --out writes elsewhere\n",
                 tool);
    return false;
}

} // namespace tools
