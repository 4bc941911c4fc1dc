// The stored settings: a database file as a damaged disk or another program leaves it, or rows
// of any type and size under the keys the application reads, and the checks on what is read.
//
// An input that starts as SQLite files do is the file itself; any other is rows, a line each:
// "key=i:<integer>", "key=f:<real>", "key=s:<text>", "key=b:<bytes>" or "key=n".
#include "engine/settings/StoredSettings.hpp"
#include "fuzz/FuzzInput.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of the process's own, gone when it ends; in memory where there is such a folder, as
// every input makes a database and syncs it.
fs::path ScratchBase() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

struct Scratch {
    fs::path path = ScratchBase() / ("pb-fuzz-settings-" + std::to_string(getpid()));
    Scratch() { fs::create_directories(path); }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Folder() {
    static const Scratch scratch;
    return scratch.path;
}

void WriteRows(const fs::path& file, std::string_view text) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value)", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1,
                       &insert, nullptr);
    std::istringstream lines{std::string(text)};
    std::string line;
    while (insert && std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        std::string rest = value.size() > 2 ? value.substr(2) : "";
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        switch (value.empty() ? 'n' : value[0]) {
        case 'i':
            sqlite3_bind_int64(insert, 2, std::strtoll(rest.c_str(), nullptr, 10));
            break;
        case 'f':
            sqlite3_bind_double(insert, 2, std::strtod(rest.c_str(), nullptr));
            break;
        case 's':
            sqlite3_bind_text(insert, 2, rest.data(), static_cast<int>(rest.size()),
                              SQLITE_TRANSIENT);
            break;
        case 'b':
            sqlite3_bind_blob(insert, 2, rest.data(), static_cast<int>(rest.size()),
                              SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_null(insert, 2);
            break;
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pbfuzz::Quiet();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
        fs::remove(entry.path(), ec);
    }
    const fs::path file = Folder() / engine::StoredSettings::FileName;
    std::string_view text = pbfuzz::Text(data, size);
    if (text.starts_with(std::string_view("SQLite format 3\0", 16))) {
        std::ofstream(file, std::ios::binary) << text;
    } else {
        WriteRows(file, text);
    }
    {
        engine::StoredSettings settings(file);
        (void)settings.GetIntIn("StartLanguage_", 0, 1, 0);
        (void)settings.GetFloatIn("SFXVolume", 0, 1, 1);
        (void)settings.GetFloatIn("SFXMusicVolume", 0, 1, 1);
        (void)settings.GetString("localization.language");
        (void)settings.GetInt("IntroMovie");
        (void)settings.GetInt("window.width");
        // NOTE: a setting saved over whatever was read must go into the file or fail cleanly.
        settings.SetInt("IntroMovie", 1);
        (void)settings.Save();
    }
    return 0;
}
