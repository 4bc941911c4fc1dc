// A program that keeps writing what the application writes — a settings change, a photo into
// the gallery folder and the same photo into the media store — through the application's own
// services, and kills itself with SIGKILL just before the N-th call that changes a file (a
// write, a sync, a truncation, a rename or an unlink), so a test can cut any save at any step.
//
//   pb_test_writer FOLDER ROUNDS [KILL_AT]
//
// FOLDER holds "data" (settings.db, media.db, media/), "pictures" and "recently-used.xbel".
// Each round saves the setting "writes" = n (with a text and a float of it), then the photo
// "photo-<m>.png" and its media entry; after each save returns, a line goes to the standard
// output: "setting n", "photo m". Numbering goes on from what the folder holds. Without KILL_AT
// the program ends after ROUNDS rounds and prints "calls C", the calls it counted.
#include "app/photo/ScreenShotView.hpp"
#include "device/RegisterTypes.hpp"
#include "device/gallery/Gallery.hpp"
#include "device/gallery/MediaStore.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/settings/StoredSettings.hpp"

#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long killAt = 0;
long calls = 0;

// Counts a call that changes a file; at the chosen one the process dies before making it.
void Count(int fd = -1) {
    if (fd >= 0 && fd <= 2) {
        return; // the log and the acknowledgements
    }
    if (++calls == killAt) {
        raise(SIGKILL);
    }
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Say(const std::string& line) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    std::string text = line + "\n";
    if (real(1, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::_Exit(3);
    }
}

engine::Texture Picture(int n) {
    engine::Texture t(48, 32, engine::PixelFormat::RGBA32);
    for (size_t i = 0; i < t.pixels.size(); ++i) {
        t.pixels[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(n) * 31);
    }
    return t;
}

} // namespace

// NOTE: defined in the program, these come before the C library's for every library it loads
// (SQLite, GLib, the C++ library), so each counts and then does the real call.
extern "C" {
ssize_t write(int fd, const void* data, size_t size) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    Count(fd);
    return real(fd, data, size);
}
ssize_t writev(int fd, const struct iovec* parts, int count) {
    static auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    Count(fd);
    return real(fd, parts, count);
}
ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Count(fd);
    return real(fd, data, size, at);
}
ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    Count(fd);
    return real(fd, data, size, at);
}
int fsync(int fd) {
    static auto real = Next<int (*)(int)>("fsync");
    Count(fd);
    return real(fd);
}
int fdatasync(int fd) {
    static auto real = Next<int (*)(int)>("fdatasync");
    Count(fd);
    return real(fd);
}
int ftruncate(int fd, off_t size) {
    static auto real = Next<int (*)(int, off_t)>("ftruncate");
    Count(fd);
    return real(fd, size);
}
int ftruncate64(int fd, off64_t size) {
    static auto real = Next<int (*)(int, off64_t)>("ftruncate64");
    Count(fd);
    return real(fd, size);
}
int rename(const char* from, const char* to) {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    Count();
    return real(from, to);
}
int unlink(const char* path) {
    static auto real = Next<int (*)(const char*)>("unlink");
    Count();
    return real(path);
}
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pb_test_writer FOLDER ROUNDS [KILL_AT]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int rounds = std::atoi(argv[2]);
    killAt = argc > 3 ? std::atol(argv[3]) : 0;

    device::RegisterTypes();
    engine::World world;
    world.SetService(std::make_unique<engine::UserFolders>(
        folder / "data", folder / "config", folder / "pictures", folder / "recently-used.xbel"));
    world.SetService(std::make_unique<engine::Config>());
    auto& settings = world.GetService<engine::StoredSettings>();
    auto& gallery = world.GetService<device::Gallery>();
    auto& store = world.GetService<device::MediaStore>();

    int setting = settings.GetInt("writes");
    int photo = static_cast<int>(store.Entries().size());
    for (int round = 0; round < rounds; ++round) {
        ++setting;
        settings.SetInt("writes", setting);
        settings.SetString("writes.text", "write number " + std::to_string(setting));
        settings.SetFloat("writes.half", static_cast<float>(setting) / 2);
        if (engine::Status saved = settings.Save(); !saved) {
            std::fprintf(stderr, "%s\n", saved.ErrorText().c_str());
            return 1;
        }
        Say("setting " + std::to_string(setting));

        ++photo;
        engine::Texture picture = Picture(photo);
        app::PhotoBitmap bitmap = app::ScreenShotView::Texture2DToAndroidBitmap(picture);
        const std::filesystem::path file = gallery.DesktopPath("/storage/emulated/0/DCIM") /
                                           ("photo-" + std::to_string(photo) + ".png");
        if (engine::Status saved = gallery.SavePicture(file, bitmap.png, "image/png"); !saved) {
            std::fprintf(stderr, "%s\n", saved.ErrorText().c_str());
            return 1;
        }
        if (app::ScreenShotView::SaveImageToGallery(world, &picture, "photo", "a test photo")
                .empty()) {
            return 1;
        }
        Say("photo " + std::to_string(photo));
    }
    Say("calls " + std::to_string(calls));
    return 0;
}
