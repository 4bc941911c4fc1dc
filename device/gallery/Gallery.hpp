#pragma once
// The phone's camera folder on the desktop. One row per phone folder says where it lives here
// and which setting moves it; a picture saved there is written whole or not at all and is added
// to the desktop's recently used files, so file choosers offer it.
// A world service: world.GetService<device::Gallery>().
//
//   std::filesystem::path folder = gallery.DesktopPath("/storage/emulated/0/DCIM");
//   engine::Status s = gallery.SavePicture(folder / "photo.png", png, "image/png");
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string_view>

namespace engine {
class UserFolders;
}

namespace device {

struct FolderMapping {
    std::string_view phonePath;
    // Configuration key of a folder the user chose instead.
    std::string_view setting;
    std::filesystem::path (*desktop)(const engine::UserFolders& folders);
};

class Gallery : public engine::Service {
  public:
    // Declares the configuration keys it reads (device::RegisterTypes).
    static void DeclareKeys();
    explicit Gallery(engine::World& world) : world_(world) {}

    // The desktop path of a phone folder or of a path under it; empty when no row maps it.
    std::filesystem::path DesktopPath(std::string_view phonePath) const;

    // Makes the folder when missing, writes the bytes whole (a failure leaves no file, and an
    // older file of the name untouched) and adds the file to the recently used files.
    engine::Status SavePicture(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                               std::string_view mimeType);

  private:
    engine::World& world_;
    std::set<std::filesystem::path> swept_;
};

} // namespace device
