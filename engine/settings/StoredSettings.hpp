#pragma once
// Stored key-value settings: integers, floats and texts that outlive the run. Values live in
// memory; Save() writes the changes since the last save to an SQLite file in one transaction
// (WAL journal, full sync), so a save that returned survives a crash or power loss and a save cut
// short leaves the earlier values. Destruction saves too.
// A world service: world.GetService<engine::StoredSettings>() keeps "settings.db" in the
// application's persistent data folder.
//
// A read of the wrong type answers the default: GetInt of a key holding a float or a text gives
// the default, as does GetFloat of an integer key. A Set of another type replaces the value.
// A damaged file is renamed aside ("settings.db.damaged-<time>", with its -wal and -shm), the
// log says where, and a fresh file is used. When the file cannot be opened at all the error is
// logged, OpenStatus() holds it, the settings go on working in memory and Save() reports that
// nothing was written.
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class StoredSettings : public Service {
  public:
    static constexpr const char* FileName = "settings.db";

    explicit StoredSettings(World& world);
    explicit StoredSettings(const std::filesystem::path& file);
    ~StoredSettings() override;
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);

    // The stored value when it lies in [min, max], else the default with a warning: for values
    // with a range (volumes, an index into a list) that a damaged or edited file may break.
    int GetIntIn(std::string_view key, int min, int max, int defaultValue) const;
    float GetFloatIn(std::string_view key, float min, float max, float defaultValue) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes what changed since the last save; nothing to write is a success.
    Status Save();

    const Status& OpenStatus() const { return openStatus_; }
    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int, float, std::string>;
    struct Database;

    void Set(std::string_view key, Value value);
    Status Open();
    Status Load();
    bool Damaged() const;
    bool SetAside();
    Status WriteChanges();

    std::filesystem::path file_;
    std::unique_ptr<Database> db_;
    Status openStatus_;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> changed_;
    bool cleared_ = false;
    bool damagedByCheck_ = false;
};

} // namespace engine
