#include "device/browser/UrlOpener.hpp"

#include "engine/platform/Config.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace device {

engine::Status UrlOpener::Open(const std::string& link) {
    opened_.push_back(link);
    return engine::Status::Success();
}

DesktopUrlOpener::~DesktopUrlOpener() {
    ReapOpeners();
}

engine::Status DesktopUrlOpener::Open(const std::string& link) {
    ReapOpeners();
    std::string opener = world_.GetService<engine::Config>().GetString(OpenerSetting, "xdg-open");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // NOTE: an argument vector, no shell: nothing in the link is ever interpreted.
    char* argv[] = {opener.data(), const_cast<char*>(link.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return engine::Error{"browser: cannot start " + opener + ": " + std::strerror(rc)};
    }
    openers_.push_back(pid);
    opened_.push_back(link);
    return engine::Status::Success();
}

void DesktopUrlOpener::ReapOpeners() {
    std::erase_if(openers_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void DesktopUrlOpener::WaitForOpeners() {
    for (pid_t pid : openers_) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    openers_.clear();
}

} // namespace device
