/*
 * Spawns programs and keeps their process ids until a wait collects them. Start reaps first, so
 * finished children do not pile up as zombies between calls.
 */
#include "engine/platform/ChildProcesses.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace engine {

Status ChildProcesses::Start(const std::vector<std::string>& argv, const std::string& input) {
    Reap();
    if (argv.empty()) {
        return Error{"no program to start"};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                     O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // These pointers borrow from argv, which outlives the spawn call.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return Error{"cannot start " + argv[0] + ": " + std::strerror(rc)};
    }
    children_.push_back(pid);
    return Status::Success();
}

void ChildProcesses::Reap() {
    // WNOHANG makes waitpid return 0 while the child runs; its pid (just reaped) or -1 (nothing to
    // wait for) drops the entry.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void ChildProcesses::WaitAll() {
    for (pid_t pid : children_) {
        // A signal can interrupt the wait, so EINTR retries the same child.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    children_.clear();
}

} // namespace engine
