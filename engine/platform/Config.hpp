#pragma once
// Configuration values (web addresses, service hosts and tokens, folders): built-in defaults,
// then the user's file, then command-line "--set key=value" pairs, the later winning.
// Keys are dotted paths into the JSON file ({"email": {"host": "x"}} gives "email.host").
// NOTE: values are never logged, only keys: some of them are secrets.
// A world service: world.GetService<engine::Config>(). It reads no file by itself: the program
// loads the user's (UserFolders::ConfigFile()) or the one it was told, so a world nobody
// configured (tests, tools) sees only its defaults.
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kind of value a key holds; a --set or file value of another kind is refused.
enum class ConfigType { Text, WholeNumber, Switch };

// A key some part of the program reads, with its kind and the default it falls back to.
struct ConfigKey {
    std::string key;
    ConfigType type = ConfigType::Text;
    std::string defaultValue;
};

class Config : public Service {
  public:
    explicit Config(World&) {}
    Config() = default;

    enum class Missing { Allowed, Error };
    // A missing file is no error unless asked for (the user's own file need not exist yet; a
    // file named on the command line must).
    Status Load(const std::filesystem::path& file, Missing missing = Missing::Allowed);
    Status LoadText(std::string_view json, std::string_view origin = "config");

    void SetDefault(std::string key, std::string value);
    // One "key=value" pair, as given to --set.
    Status Set(std::string_view pair);
    // Every pair is tried; the result is the first failure.
    Status ApplyOverrides(const std::vector<std::string>& pairs);

    bool Has(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    // The default when the value is not a whole number in range.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // "true"/"1" and "false"/"0"; the default otherwise.
    bool GetBool(std::string_view key, bool defaultValue = false) const;

    // The keys the program reads, declared by the code that reads them when its module registers.
    // NOTE: process-wide, like the type registry: a key is the same key in every world.
    static void Declare(std::string key, ConfigType type, std::string defaultValue = "");
    using Catalogue = std::map<std::string, ConfigKey, std::less<>>;
    static const Catalogue& Declared();
    // "a, b, c": for messages and --help.
    static std::string KnownKeys();
    // Command-line keys nobody declared and values of the wrong kind fail, naming the pair;
    // unknown keys in the file are only warned about (a newer version may read them).
    // With nothing declared (tools, unit tests) every key passes.
    [[nodiscard]] Status CheckDeclared() const;

    // Keys whose last part names a token, password, secret or key.
    static bool IsSecret(std::string_view key);

  private:
    using Table = std::map<std::string, std::string, std::less<>>;
    const std::string* Find(std::string_view key) const;

    Table defaults_;
    Table file_;
    Table overrides_;
};

} // namespace engine
