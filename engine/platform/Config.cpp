/*
 * Keeps every value as text in three tables and converts it to a number or switch only when it is
 * read. JSON files are flattened into dotted keys and merged into the file table, --set pairs go
 * to the overrides, and Find searches the tables by precedence. A process-wide catalogue of
 * declared keys feeds CheckDeclared, which judges only what is present when it runs, so it belongs
 * after the declarations and the loading. Loading and checking failures are both logged and
 * returned.
 */
#include "engine/platform/Config.hpp"

#include "engine/base/JsonText.hpp"
#include "engine/base/PlatformLog.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sys/stat.h>

namespace engine {
namespace {

// Recurses with the path so far as prefix: {"a": {"b": 1}} stores "a.b" = "1". Nulls and empty
// objects store nothing, so lookups of those keys go on to the defaults.
void Flatten(const nlohmann::json& node, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& out) {
    for (const auto& [name, value] : node.items()) {
        std::string key = prefix.empty() ? name : prefix + "." + name;
        if (value.is_object()) {
            Flatten(value, key, out);
        } else if (value.is_string()) {
            out[key] = value.get<std::string>();
        } else if (!value.is_null()) {
            // Numbers and booleans become their JSON text, which the getters parse again; an array
            // stays one value, its whole JSON text.
            out[key] = value.dump();
        }
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Built on first use, so a declaration made during static initialization finds the map ready.
Config::Catalogue& Keys() {
    static Config::Catalogue keys;
    return keys;
}

const char* KindName(ConfigType type) {
    switch (type) {
    case ConfigType::WholeNumber:
        return "a whole number";
    case ConfigType::Switch:
        return "true, false, 1 or 0";
    case ConfigType::Text:
        break;
    }
    return "text";
}

bool Fits(ConfigType type, const std::string& value) {
    if (type == ConfigType::WholeNumber) {
        long long out = 0;
        // from_chars stops at the first character it cannot use, so the end must be compared too:
        // "12px" parses 12 but does not fit.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
        return !value.empty() && ec == std::errc{} && end == value.data() + value.size();
    }
    if (type == ConfigType::Switch) {
        std::string text = Lower(value);
        return text == "true" || text == "false" || text == "1" || text == "0";
    }
    return true;
}

} // namespace

void Config::Declare(std::string key, ConfigType type, std::string defaultValue) {
    // The key is needed twice, as the map's index and inside the entry, so one copy is made before
    // both are moved. Declaring a key again replaces its entry.
    std::string name = key;
    Keys()[std::move(name)] = ConfigKey{std::move(key), type, std::move(defaultValue)};
}

const Config::Catalogue& Config::Declared() {
    return Keys();
}

std::string Config::KnownKeys() {
    std::string out;
    for (const auto& [key, declared] : Keys()) {
        out += (out.empty() ? "" : ", ") + key;
    }
    return out;
}

// Stops at the first failure, overrides before file values. A file value is checked even when an
// override hides it; the built-in defaults are not checked.
Status Config::CheckDeclared() const {
    if (Keys().empty()) {
        return Status::Success();
    }
    for (const auto& [key, value] : overrides_) {
        auto it = Keys().find(key);
        if (it == Keys().end()) {
            Error e{"--set " + key + ": unknown key; known keys: " + KnownKeys()};
            PlatformLog::Error("config: " + e.message);
            return e;
        }
        if (!Fits(it->second.type, value)) {
            // NOTE: the value itself may be a secret; only a wrong kind is named.
            Error e{"--set " + key + ": must be " + KindName(it->second.type)};
            PlatformLog::Error("config: " + e.message);
            return e;
        }
    }
    for (const auto& [key, value] : file_) {
        auto it = Keys().find(key);
        if (it == Keys().end()) {
            PlatformLog::Warn("config: unknown key " + key + " in the file, ignored");
        } else if (!Fits(it->second.type, value)) {
            Error e{"config file: " + key + " must be " + KindName(it->second.type)};
            PlatformLog::Error("config: " + e.message);
            return e;
        }
    }
    return Status::Success();
}

Status Config::Load(const std::filesystem::path& file, Missing missing) {
    std::error_code ec;
    // The error_code overload does not throw; a lookup that fails counts as a missing file.
    if (!std::filesystem::exists(file, ec)) {
        if (missing == Missing::Error) {
            Error e{"config: no file at " + file.string()};
            PlatformLog::Error(e.message);
            return e;
        }
        PlatformLog::Info("config: no file at " + file.string() + ", using the defaults");
        return Status::Success();
    }
    auto text = ReadOutsideFile(file, FileKinds::Config);
    if (!text) {
        Error e{"config: " + text.ErrorText()};
        PlatformLog::Error(e.message);
        return e;
    }
    Status status = LoadText(*text, file.string());
    struct stat info {};
    // Mode 0644 has group and other read bits and warns when a secret key is loaded, 0600 does
    // not. This is only a warning: the load still succeeds.
    if (status && stat(file.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0 &&
        std::any_of(file_.begin(), file_.end(),
                    [](const auto& kv) { return IsSecret(kv.first); })) {
        PlatformLog::Warn("config: " + file.string() +
                          " holds secrets and other users can read it (chmod 600 it)");
    }
    return status;
}

Status Config::LoadText(std::string_view json, std::string_view origin) {
    // NOTE: the errors say where, never what was read there, which may be a secret.
    auto doc = ParseJson(json, origin);
    if (!doc || !doc->is_object()) {
        Error e{doc ? std::string(origin) + ": not a JSON object" : doc.ErrorText()};
        PlatformLog::Error("config: " + e.message);
        return e;
    }
    // Flattened into a local table after the document is accepted, so a rejected text leaves file_
    // untouched. A later load replaces the keys it names and keeps the rest.
    Table values;
    Flatten(*doc, "", values);
    for (auto& [key, value] : values) {
        file_[key] = std::move(value);
    }
    PlatformLog::Info("config: " + std::to_string(values.size()) + " values from " +
                      std::string(origin));
    return Status::Success();
}

void Config::SetDefault(std::string key, std::string value) {
    defaults_[std::move(key)] = std::move(value);
}

Status Config::Set(std::string_view pair) {
    // Splits at the first '=', so "url=a=b" sets "url" to "a=b". "key=" stores an empty value,
    // which still counts as set and hides the file's.
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        Error e{"--set needs key=value"};
        PlatformLog::Error("config: " + e.message);
        return e;
    }
    std::string key(pair.substr(0, eq));
    overrides_[key] = std::string(pair.substr(eq + 1));
    PlatformLog::Info("config: " + key + " set on the command line");
    return Status::Success();
}

Status Config::ApplyOverrides(const std::vector<std::string>& pairs) {
    Status first;
    for (const std::string& pair : pairs) {
        Status s = Set(pair);
        // Only the first failure is kept; valid pairs after it still take effect.
        if (!s && first) {
            first = s;
        }
    }
    return first;
}

// Returns a pointer into the winning table, valid while that entry exists, or null when no table
// has the key.
const std::string* Config::Find(std::string_view key) const {
    for (const Table* table : {&overrides_, &file_, &defaults_}) {
        if (auto it = table->find(key); it != table->end()) {
            return &it->second;
        }
    }
    return nullptr;
}

bool Config::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

std::string Config::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = Find(key);
    return v ? *v : std::string(defaultValue);
}

// A value that does not parse gives the caller's default, not the next table's value. "3000000000"
// overflows int and does so too.
int Config::GetInt(std::string_view key, int defaultValue) const {
    const std::string* v = Find(key);
    int out = 0;
    if (v && !v->empty()) {
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
        if (ec == std::errc{} && end == v->data() + v->size()) {
            return out;
        }
    }
    return defaultValue;
}

bool Config::GetBool(std::string_view key, bool defaultValue) const {
    const std::string* v = Find(key);
    if (!v) {
        return defaultValue;
    }
    std::string text = Lower(*v);
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return defaultValue;
}

// Looks only at the part after the last dot, in any letter case: "email.apiToken" is secret,
// "token.host" is not. "key" must end the name, so "keyboard" does not match.
bool Config::IsSecret(std::string_view key) {
    size_t dot = key.rfind('.');
    std::string last = Lower(dot == std::string_view::npos ? key : key.substr(dot + 1));
    return last.find("token") != std::string::npos || last.find("password") != std::string::npos ||
           last.find("secret") != std::string::npos || last.ends_with("key");
}

} // namespace engine
