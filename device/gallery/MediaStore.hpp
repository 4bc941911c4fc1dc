#pragma once
// The gallery's database: one entry per inserted image (title, description, its own copy of the
// image, size, time, width and height), answered with the entry's content address. Ids only
// grow, also across runs and after a damaged database was set aside. Each insertion is one
// transaction; the copy is on the disk before the entry that names it.
// A world service: world.GetService<device::MediaStore>() keeps "media.db" and the copies in
// "media/" in the world's data folder, made at the first insertion.
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// An image as the store takes it: PNG bytes and the pixel size they decode to.
struct MediaImage {
    std::span<const uint8_t> png;
    int width = 0;
    int height = 0;
};

struct MediaEntry {
    int64_t id = 0;
    std::string title;
    std::string description;
    std::filesystem::path path; // the store's copy
    int64_t size = 0;           // bytes
    int64_t time = 0;           // seconds since 1970 (UTC)
    int width = 0;
    int height = 0;
};

class MediaStore : public engine::Service {
  public:
    static constexpr std::string_view ContentPrefix = "content://media/external/images/media/";

    explicit MediaStore(engine::World& world);
    MediaStore(engine::World& world, std::filesystem::path folder);
    ~MediaStore() override;
    MediaStore(const MediaStore&) = delete;
    MediaStore& operator=(const MediaStore&) = delete;

    // The new entry's content address.
    engine::Result<std::string> InsertImage(const MediaImage& image, std::string_view title,
                                            std::string_view description);

    std::optional<MediaEntry> Find(int64_t id);
    std::vector<MediaEntry> Entries();
    // The id of a content address, or 0.
    static int64_t IdOf(std::string_view contentAddress);

    std::filesystem::path DatabaseFile() const { return folder_ / "media.db"; }
    std::filesystem::path CopiesFolder() const { return folder_ / "media"; }

  private:
    struct Database;
    engine::Status Open();
    engine::Status OpenFile();
    void SetAside(const std::string& why);

    engine::World& world_;
    std::filesystem::path folder_;
    std::unique_ptr<Database> db_;
};

} // namespace device
