// A hundred runs of a program writing what the application writes (settings, gallery photos,
// media entries, the recent files list; see writer/Writer.cpp), each killed with SIGKILL just
// before a seeded call that changes a file, so every step of every save is cut somewhere. After
// each kill, as at the next start: both databases pass SQLite's integrity check, nothing is set
// aside as damaged, the last acknowledged setting and photo are there (or the one after, when
// the kill came after it was saved but before it was acknowledged), a save is whole, every
// media entry points at a whole copy, every photo in the gallery folder decodes, and the recent
// files list reads. PB_KILL_SEED sets the seed (24 unless set).
#include "device/gallery/MediaStore.hpp"
#include "engine/assets/PngReader.hpp"
#include "engine/platform/UserFolders.hpp"
#include "engine/settings/StoredSettings.hpp"
#include "tests/support/TempFolder.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Kills = 100;
constexpr int RoundsPerRun = 2;
constexpr int PhotoWidth = 48;
constexpr int PhotoHeight = 32;

struct WriterRun {
    int status = 0;
    int setting = 0; // the last acknowledged, or 0
    int photo = 0;
    long calls = 0; // counted, when the run ended by itself
};

// Starts the writer and reads what it acknowledged until it ends.
WriterRun StartWriter(const fs::path& folder, long killAt) {
    WriterRun run;
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    std::vector<std::string> args = {PB_WRITER, folder.string(), std::to_string(RoundsPerRun)};
    if (killAt > 0) {
        args.push_back(std::to_string(killAt));
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    waitpid(pid, &run.status, 0);
    std::istringstream lines(text);
    std::string what;
    long value = 0;
    while (lines >> what >> value) {
        if (what == "setting") {
            run.setting = static_cast<int>(value);
        } else if (what == "photo") {
            run.photo = static_cast<int>(value);
        } else if (what == "calls") {
            run.calls = value;
        }
    }
    return run;
}

std::string Pragma(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        answer = "cannot prepare";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
            answer = sqlite3_step(s) == SQLITE_ROW
                         ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                         : "no answer";
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return answer;
}

bool Hidden(const fs::path& file) {
    return file.filename().string().starts_with(".");
}

void ExpectWholePicture(const fs::path& file, const std::string& what) {
    auto decoded = engine::ReadPngFile(file);
    ASSERT_TRUE(decoded.Ok()) << what << ": " << decoded.ErrorText();
    EXPECT_EQ(decoded.Value()->width, PhotoWidth) << what;
    EXPECT_EQ(decoded.Value()->height, PhotoHeight) << what;
}

class KillDuringWrites : public ::testing::Test {
  protected:
    pbtest::TempFolder dir;
    const fs::path folder = dir / "run";
    const fs::path data = folder / "data";
    const fs::path gallery = folder / "pictures" / "picturebook";

    // What a next start finds; the stored setting and photo count, each the acknowledged one or
    // the one after it.
    void ExpectIntact(int& setting, int& photo, const std::string& round) {
        SCOPED_TRACE(round);
        for (const char* name : {"settings.db", "media.db"}) {
            if (fs::exists(data / name)) {
                EXPECT_EQ(Pragma(data / name, "PRAGMA integrity_check"), "ok") << name;
            }
        }
        for (const auto& entry : fs::directory_iterator(data)) {
            EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
                << entry.path() << " was set aside";
        }

        engine::StoredSettings settings(data / "settings.db");
        ASSERT_TRUE(settings.OpenStatus()) << settings.OpenStatus().ErrorText();
        int stored = settings.GetInt("writes");
        EXPECT_TRUE(stored == setting || stored == setting + 1) << stored << " after " << setting;
        if (stored > 0) {
            EXPECT_EQ(settings.GetString("writes.text"), "write number " + std::to_string(stored));
            EXPECT_EQ(settings.GetFloat("writes.half"), static_cast<float>(stored) / 2);
        }
        setting = stored;

        engine::World world;
        world.SetService(std::make_unique<engine::UserFolders>(folder / "data", folder / "config"));
        device::MediaStore store(world, data);
        std::vector<device::MediaEntry> entries = store.Entries();
        int count = static_cast<int>(entries.size());
        EXPECT_TRUE(count == photo || count == photo + 1) << count << " after " << photo;
        for (const device::MediaEntry& e : entries) {
            ASSERT_FALSE(e.path.empty()) << "entry " << e.id << " has no copy";
            ASSERT_TRUE(fs::is_regular_file(e.path)) << "entry " << e.id << ": no " << e.path;
            EXPECT_EQ(static_cast<int64_t>(fs::file_size(e.path)), e.size) << e.path;
            ExpectWholePicture(e.path, "entry " + std::to_string(e.id));
        }
        photo = count;

        int pictures = 0;
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(gallery, none)) {
            if (!Hidden(entry.path())) {
                ExpectWholePicture(entry.path(), entry.path().string());
                ++pictures;
            }
        }
        EXPECT_TRUE(pictures == photo || pictures == photo + 1) << pictures << " photos";

        if (fs::exists(folder / "recently-used.xbel")) {
            GBookmarkFile* list = g_bookmark_file_new();
            GError* error = nullptr;
            EXPECT_TRUE(g_bookmark_file_load_from_file(
                list, (folder / "recently-used.xbel").c_str(), &error))
                << (error ? error->message : "");
            g_clear_error(&error);
            g_bookmark_file_free(list);
        }
    }

    // Temporary files of dead writers in a folder the application writes.
    std::vector<fs::path> Leftovers() const {
        std::vector<fs::path> out;
        for (const fs::path& place : {gallery, data / "media"}) {
            std::error_code none;
            for (const auto& entry : fs::directory_iterator(place, none)) {
                if (Hidden(entry.path())) {
                    out.push_back(entry.path());
                }
            }
        }
        return out;
    }
};

TEST_F(KillDuringWrites, NothingAcknowledgedIsLostAndNothingIsDamaged) {
    // NOTE: a whole run from an empty folder says how many calls a run makes at most.
    const WriterRun whole = StartWriter(dir / "count", 0);
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << whole.status;
    ASSERT_EQ(whole.setting, RoundsPerRun);
    ASSERT_EQ(whole.photo, RoundsPerRun);
    ASSERT_GT(whole.calls, 10);

    const char* seedText = std::getenv("PB_KILL_SEED");
    std::mt19937 rng(seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10)) : 24u);
    // NOTE: every call of a run is a kill point before any is one twice, in a seeded order.
    std::vector<long> points;
    while (static_cast<int>(points.size()) < Kills) {
        std::vector<long> all(static_cast<size_t>(whole.calls));
        std::iota(all.begin(), all.end(), 1);
        std::shuffle(all.begin(), all.end(), rng);
        points.insert(points.end(), all.begin(), all.end());
    }
    int setting = 0, photo = 0, killed = 0;
    for (int round = 1; round <= Kills; ++round) {
        const long killAt = points[static_cast<size_t>(round - 1)];
        const WriterRun run = StartWriter(folder, killAt);
        const bool byKill = WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
        const bool ended = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
        ASSERT_TRUE(byKill || ended) << "round " << round << ": status " << run.status;
        killed += byKill ? 1 : 0;
        setting = std::max(setting, run.setting);
        photo = std::max(photo, run.photo);
        ExpectIntact(setting, photo,
                     "round " + std::to_string(round) + ", killed at call " +
                         std::to_string(killAt));
        if (HasFatalFailure() || HasNonfatalFailure()) {
            return;
        }
    }
    EXPECT_GT(killed, Kills / 2) << "most runs were cut short";

    // A run to its end after the kills clears what the killed ones left half written.
    const WriterRun last = StartWriter(folder, 0);
    ASSERT_TRUE(WIFEXITED(last.status) && WEXITSTATUS(last.status) == 0);
    ASSERT_EQ(last.setting, setting + RoundsPerRun);
    ASSERT_EQ(last.photo, photo + RoundsPerRun);
    setting = last.setting;
    photo = last.photo;
    ExpectIntact(setting, photo, "the last run");
    EXPECT_EQ(setting, last.setting);
    EXPECT_EQ(photo, last.photo);
    EXPECT_EQ(Leftovers(), std::vector<fs::path>{});
}

} // namespace
