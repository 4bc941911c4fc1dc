#include "device/browser/Browser.hpp"

#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

extern char **environ;

namespace device {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Printable ASCII only: a link with blanks, controls or raw bytes is not a link we made.
bool Printable(std::string_view url) {
    return std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool HasHost(std::string_view url) {
    size_t start = url.find("://") + 3;
    size_t end = url.find_first_of("/?#", start);
    return (end == std::string_view::npos ? url.size() : end) > start;
}

} // namespace

Browser::Browser(engine::World &world) : world_(world), recording_(engine::RunningTests()) {}

Browser::~Browser() {
    ReapOpeners();
}

engine::Result<std::string> Browser::MapLink(std::string_view url,
                                             std::string_view storeWebAddress) {
    if (!Printable(url)) {
        return engine::Error{"browser: refused a link with blanks or unprintable characters"};
    }
    if (StartsWithNoCase(url, "market://")) {
        if (storeWebAddress.empty()) {
            return engine::Error{"browser: refused a market link, no store web address is set"};
        }
        if (StartsWithNoCase(storeWebAddress, "market://")) {
            return engine::Error{"browser: the store web address is not a web address"};
        }
        return MapLink(std::string(storeWebAddress) + std::string(url.substr(9)), "");
    }
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        return engine::Error{"browser: refused a link that is not http, https or market"};
    }
    if (!HasHost(url)) {
        return engine::Error{"browser: refused a link without a host"};
    }
    return std::string(url);
}

engine::Status Browser::OpenURL(std::string_view url) {
    const auto &config = world_.GetService<engine::Config>();
    auto link = MapLink(url, config.GetString(StoreSetting));
    if (!link) {
        engine::PlatformLog::Warn(link.ErrorText());
        return engine::Error{link.ErrorText()};
    }
    if (!recording_) {
        if (engine::Status s = Launch(link.Value()); !s) {
            engine::PlatformLog::Error(s.ErrorText());
            return s;
        }
    }
    // NOTE: the query part stays out of the log; links may carry identifiers.
    engine::PlatformLog::Info("browser: opened " + link->substr(0, link->find_first_of("?#")));
    opened_.push_back(std::move(link.Value()));
    return engine::Status::Success();
}

engine::Status Browser::Launch(const std::string &link) {
    ReapOpeners();
    std::string opener = world_.GetService<engine::Config>().GetString(OpenerSetting, "xdg-open");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // NOTE: an argument vector, no shell: nothing in the link is ever interpreted.
    char *argv[] = {opener.data(), const_cast<char *>(link.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return engine::Error{"browser: cannot start " + opener + ": " + std::strerror(rc)};
    }
    openers_.push_back(pid);
    return engine::Status::Success();
}

void Browser::ReapOpeners() {
    std::erase_if(openers_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void Browser::WaitForOpeners() {
    for (pid_t pid : openers_) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    openers_.clear();
}

} // namespace device
