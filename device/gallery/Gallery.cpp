/*
 * Maps phone folders to desktop folders and saves pictures there. The mappings table drives both
 * DesktopPath and DeclareKeys, so a new row brings its setting with it. SavePicture takes a
 * finished desktop path, usually built from what DesktopPath returned, and does not check it
 * against the table.
 */
#include "device/gallery/Gallery.hpp"

#include "device/gallery/RecentFiles.hpp"
#include "engine/base/DurableFile.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"

#include <array>
#include <string>
#include <string_view>
#include <system_error>

namespace device {
namespace {

const std::array<FolderMapping, 1> mappings = {{
    {"/storage/emulated/0/DCIM", "gallery.folder",
     [](const engine::UserFolders& f) { return f.Pictures() / "picturebook"; }},
}};

} // namespace

std::filesystem::path Gallery::DesktopPath(std::string_view phonePath) const {
    for (const FolderMapping& row : mappings) {
        if (!phonePath.starts_with(row.phonePath)) {
            continue;
        }
        // The prefix must end at a path boundary: "/storage/emulated/0/DCIM2" leaves "2" and does
        // not match, while "/storage/emulated/0/DCIM/a.png" leaves "/a.png".
        std::string_view rest = phonePath.substr(row.phonePath.size());
        if (!rest.empty() && rest.front() != '/') {
            continue;
        }
        // The leading slash has to go, because joining a folder with an absolute path would drop
        // the folder.
        std::filesystem::path below = std::filesystem::path(rest).relative_path();
        for (const auto& part : below) {
            if (part == "..") {
                // A ".." part could lead out of the mapped folder, so such a path gets the same
                // empty answer as an unmapped one.
                return {};
            }
        }
        std::filesystem::path folder = world_.GetService<engine::Config>().GetString(row.setting);
        if (!folder.empty() && !folder.is_absolute()) {
            engine::PlatformLog::Warn("gallery: " + std::string(row.setting) +
                                      " is not an absolute path; the default folder is used");
            folder.clear();
        }
        if (folder.empty()) {
            folder = row.desktop(world_.GetService<engine::UserFolders>());
        }
        // Joining with an empty path would add a trailing slash.
        return below.empty() ? folder : folder / below;
    }
    return {};
}

engine::Status Gallery::SavePicture(const std::filesystem::path& file,
                                    std::span<const uint8_t> bytes, std::string_view mimeType) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        return engine::Error{"cannot create " + file.parent_path().string() + ": " + ec.message()};
    }
    // NOTE: once per folder and run: a photo cut short by a crash leaves its temporary file.
    if (swept_.insert(file.parent_path()).second) {
        engine::RemoveStaleTemporaries(file.parent_path());
    }
    if (engine::Status written = engine::WriteFileDurably(file, bytes); !written) {
        return written;
    }
    const auto& folders = world_.GetService<engine::UserFolders>();
    if (engine::Status listed = AddRecentFile(folders.RecentFiles(), file, mimeType, "picturebook");
        !listed) {
        // NOTE: the picture is safe; only the file choosers will not offer it first.
        engine::PlatformLog::Warn("gallery: " + listed.ErrorText());
    }
    return engine::Status::Success();
}

void Gallery::DeclareKeys() {
    for (const FolderMapping& row : mappings) {
        engine::Config::Declare(std::string(row.setting), engine::ConfigType::Text);
    }
}

} // namespace device
