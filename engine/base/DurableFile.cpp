/*
 * Writes a file through a temporary in the same folder, so that the closing rename stays on one
 * file system and replaces the target in one step. The helpers report failure through errno, and
 * the writer copies it into a local before cleanup can overwrite it. The process id in a
 * temporary's name ties the two public functions together: the cleaner reads it back to learn
 * whether the writer still runs.
 */
#include "engine/base/DurableFile.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

Error Failed(const std::filesystem::path& file, int error) {
    return Error{"cannot write " + file.string() + ": " + std::strerror(error)};
}

// Makes a new or renamed file's name durable: without it a power cut can lose the entry.
int SyncFolder(const std::filesystem::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // errno is saved before close, which may change it.
    int rc = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return rc;
}

// A new file beside `file` that nobody else has: its path, or empty with errno set.
std::string CreateTemporary(const std::filesystem::path& file, int& fd) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path temp =
            file.parent_path() / ("." + file.filename().string() + "." + std::to_string(getpid()) +
                                  "-" + std::to_string(++counter));
        // O_EXCL makes open fail on a name that exists, so another writer's file is never opened;
        // EEXIST moves on to the next counter value. For "save.json" in process 4242 the first
        // name is ".save.json.4242-1".
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return temp.string();
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

// The process of a name CreateTemporary made, or 0.
pid_t TemporaryOwner(const std::string& name) {
    // Searching from the end lets the file's own name hold dots and dashes: in ".save.json.4242-1"
    // the last dot is at 10 and the last dash at 15, which leaves "4242" between them.
    size_t dot = name.rfind('.');
    size_t dash = name.rfind('-');
    if (name.empty() || name[0] != '.' || dot == 0 || dot == std::string::npos ||
        dash == std::string::npos || dash < dot) {
        return 0;
    }
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    std::string_view view(name);
    std::string_view pid = view.substr(dot + 1, dash - dot - 1);
    // Nine digits fit a 32-bit int, so neither stol nor the cast can overflow.
    if (!digits(pid) || !digits(view.substr(dash + 1)) || pid.size() > 9) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in to give the caller a real
            // reason.
            errno = n == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

Status WriteFileDurably(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    int fd = -1;
    std::string temp = CreateTemporary(file, fd);
    if (temp.empty()) {
        return Failed(file, errno);
    }
    int error = WriteAll(fd, bytes) && fsync(fd) == 0 ? 0 : errno;
    // close can report a late write error, but it must not replace an earlier one.
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temp.c_str(), file.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temp.c_str());
        return Failed(file, error);
    }
    std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent path, which means the current folder.
    if (int synced = SyncFolder(folder.empty() ? "." : folder); synced != 0) {
        return Failed(file, synced);
    }
    return Status::Success();
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        pid_t owner = TemporaryOwner(entry.path().filename().string());
        // Signal 0 sends nothing and only tests for the process. Only ESRCH proves it gone: EPERM
        // means that it runs under another user.
        if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH &&
            entry.is_regular_file(ec)) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

} // namespace engine
