/*
 * Turns a path into the bytes of a size-capped regular file, or into an error text that starts
 * with the path. ReadOutsideFile opens the file once and makes its later checks and reads on that
 * descriptor, so they concern the same file. RealPathInside stands apart: it opens nothing,
 * compares resolved paths, and is not called by ReadOutsideFile.
 */
#include "engine/base/OutsideFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

const char* WhatItIs(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// Closes the descriptor on every path out.
struct Descriptor {
    // A failed open leaves -1 here, which the destructor must not pass to close.
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

Result<std::string> ReadOutsideFile(const std::filesystem::path& file, FileKind kind,
                                    size_t first) {
    const std::string name = file.string();
    auto fail = [&](const std::string& why) { return Error{name + ": " + why}; };
    // NOTE: O_NONBLOCK so that opening a FIFO with no writer returns at once; the mode is
    // checked on the open descriptor, so nothing can be swapped in between.
    Descriptor d{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (d.fd < 0) {
        return fail(std::string("cannot open: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(d.fd, &info) != 0) {
        return fail(std::string("cannot read: ") + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(std::string("refused, it is ") + WhatItIs(info.st_mode) + ", not a " +
                    kind.name);
    }
    const auto size = static_cast<size_t>(info.st_size);
    // A file of exactly maxBytes passes: with a cap of 1 << 20, 1048576 bytes are accepted and
    // 1048577 refused.
    if (info.st_size < 0 || size > kind.maxBytes) {
        return fail("refused, " + std::to_string(info.st_size) + " bytes is more than a " +
                    kind.name + " may hold (" + std::to_string(kind.maxBytes) + ")");
    }
    // With a size of 5000 and first = 16 this allocates and reads 16 bytes. An empty file gives 0,
    // which skips the loop and returns an empty string.
    const size_t wanted = std::min(size, first);
    std::string bytes(wanted, '\0');
    size_t got = 0;
    while (got < wanted) {
        // One read may deliver fewer bytes than asked, so each pass continues at offset got.
        ssize_t n = ::read(d.fd, bytes.data() + got, wanted - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail(std::string("cannot read: ") + std::strerror(errno));
        }
        if (n == 0) {
            break; // shrank while being read: what is there is all there is
        }
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

Result<std::filesystem::path> RealPathInside(const std::filesystem::path& folder,
                                             const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolving fails for a path that does not exist, so both the folder and the file must be
    // there already.
    fs::path realFolder = fs::canonical(folder, ec);
    if (ec) {
        return Error{folder.string() + ": " + ec.message()};
    }
    fs::path realFile = fs::canonical(file, ec);
    if (ec) {
        return Error{file.string() + ": " + ec.message()};
    }
    // Compares whole path components, not characters: for the folder /data/app, the file
    // /data/app2/x differs at app2 and is refused, though its text starts the same. The folder
    // itself counts as inside.
    auto [f, p] =
        std::mismatch(realFolder.begin(), realFolder.end(), realFile.begin(), realFile.end());
    if (f != realFolder.end()) {
        return Error{file.string() + ": refused, it leads outside " + folder.string()};
    }
    return realFile;
}

} // namespace engine
