#include "engine/settings/StoredSettings.hpp"

#include "engine/base/PlatformLog.hpp"
#include "engine/platform/UserFolders.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::StoredSettings;

// What a pragma answers on the file, opened on its own.
std::string Pragma(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // This answer also stays when the statement cannot be prepared or gives no row, so a failed
    // check shows up as a mismatch with the expected text.
    std::string out = "cannot open";
    // Read-only, so a missing file is an error here and is not created by the check.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement and is gone after the finalize below, so it is
            // copied into the string first.
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // Has to come before the close, which refuses a connection that still has statements. A
        // null statement, left by a failed prepare, is accepted.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

TEST(StoredSettingsTest, ValuesByTypeWithDefaults) {
    pbtest::TempFolder dir;
    StoredSettings s(dir / "settings.db");
    ASSERT_TRUE(s.OpenStatus()) << s.OpenStatus().ErrorText();

    // None of these keys exists yet. The HasKey check after the reads shows that asking with a
    // default does not store that default.
    EXPECT_EQ(s.GetInt("i"), 0);
    EXPECT_EQ(s.GetInt("i", 7), 7);
    EXPECT_EQ(s.GetFloat("f", 1.0f), 1.0f);
    EXPECT_EQ(s.GetString("t", "none"), "none");
    EXPECT_FALSE(s.HasKey("i"));

    s.SetInt("i", -42);
    s.SetFloat("f", 0.25f);
    s.SetString("t", "text");
    EXPECT_EQ(s.GetInt("i", 7), -42);
    EXPECT_EQ(s.GetFloat("f", 1.0f), 0.25f);
    EXPECT_EQ(s.GetString("t", "none"), "text");
    EXPECT_TRUE(s.HasKey("i") && s.HasKey("f") && s.HasKey("t"));

    s.SetString("i", "now text"); // another type replaces the value
    EXPECT_EQ(s.GetString("i"), "now text");
    s.DeleteKey("i");
    EXPECT_FALSE(s.HasKey("i"));
    EXPECT_EQ(s.GetString("i", "gone"), "gone");
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("f") || s.HasKey("t"));
}

// A read of another type than the stored one answers the caller's default.
TEST(StoredSettingsTest, ReadOfTheWrongTypeAnswersTheDefault) {
    pbtest::TempFolder dir;
    StoredSettings s(dir / "settings.db");
    s.SetInt("int", 5);
    s.SetFloat("float", 2.5f);
    s.SetString("text", "3");
    // The flags say which getter should find the value; the other two should give back the default
    // they were handed.
    struct Case {
        const char* key;
        bool readsInt, readsFloat, readsText;
    };
    for (const Case& c : {Case{"int", true, false, false}, Case{"float", false, true, false},
                          Case{"text", false, false, true}}) {
        SCOPED_TRACE(c.key);
        // A default that differs from the stored value tells the two outcomes apart: 5 read as an
        // int is not -1, while 2.5 or "3" read as an int must come back as -1. The text "3" looks
        // like a number on purpose, to show that text is not converted.
        EXPECT_EQ(s.GetInt(c.key, -1) != -1, c.readsInt);
        EXPECT_EQ(s.GetFloat(c.key, -1.0f) != -1.0f, c.readsFloat);
        EXPECT_EQ(s.GetString(c.key, "default") != "default", c.readsText);
    }
}

TEST(StoredSettingsTest, SurvivesARestart) {
    pbtest::TempFolder dir;
    // Used as a key. Pasted into an SQL text, its quote would end the literal and the rest would
    // run as a statement, so this only works if keys are handed over as data.
    const std::string odd = "x'); DROP TABLE settings; --";
    {
        StoredSettings s(dir / "settings.db");
        s.SetInt("SFXVolumeLike", 3);
        // 0.1f has no exact binary form, so the exact comparison after reopening shows that the
        // round trip loses nothing.
        s.SetFloat("float", 0.1f);
        s.SetString(odd, "value with 'quotes' and \"more\"");
        s.SetString("doomed", "x");
        ASSERT_TRUE(s.Save());
        // The key is already in the file at this point, so the removal too has to be written when
        // the block ends.
        s.DeleteKey("doomed");
        s.SetInt("unsaved", 9); // written when the settings go away
    }
    StoredSettings s(dir / "settings.db");
    EXPECT_EQ(s.GetInt("SFXVolumeLike"), 3);
    EXPECT_EQ(s.GetFloat("float"), 0.1f);
    EXPECT_EQ(s.GetString(odd), "value with 'quotes' and \"more\"");
    EXPECT_FALSE(s.HasKey("doomed"));
    EXPECT_EQ(s.GetInt("unsaved"), 9);

    // Clearing and then setting before one Save checks the order: the old keys must go while the
    // key set afterwards stays.
    s.DeleteAll();
    s.SetInt("after", 1);
    ASSERT_TRUE(s.Save());
    // Opened while s is still alive, so it sees what Save put into the file and not what the end
    // of s would write.
    StoredSettings again(dir / "settings.db");
    EXPECT_FALSE(again.HasKey("SFXVolumeLike") || again.HasKey(odd) || again.HasKey("unsaved"));
    EXPECT_EQ(again.GetInt("after"), 1);
    // The WAL mode is recorded in the database file itself, which is why a separate connection can
    // read it.
    EXPECT_EQ(Pragma(dir / "settings.db", "PRAGMA journal_mode"), "wal");
}

TEST(StoredSettingsTest, WorldServiceKeepsItsFileInThePersistentDataFolder) {
    pbtest::TempFolder dir;
    {
        pbtest::HeadlessWorld headless;
        // Put in place before the settings are first asked for, so that they find their folder
        // through it.
        headless.world.SetService(
            std::make_unique<engine::UserFolders>(dir.Path(), dir / "config"));
        auto& settings = headless.world.GetService<StoredSettings>();
        EXPECT_EQ(settings.File(), dir / "settings.db");
        // There is no Save here: the value reaches the file only because the world, and the
        // settings with it, ends with this block.
        settings.SetInt("IntroMovie", 1);
    }
    EXPECT_EQ(StoredSettings(dir / "settings.db").GetInt("IntroMovie"), 1);

    // The test world's data folder is a fresh one that goes with it.
    std::filesystem::path file;
    {
        pbtest::HeadlessWorld headless;
        auto& settings = headless.world.GetService<StoredSettings>();
        // A copy of the path, since the settings are gone by the time the file is looked for
        // again.
        file = settings.File();
        // The value stored in the first folder must not show up here, which proves that the two
        // worlds do not share a file.
        EXPECT_FALSE(settings.HasKey("IntroMovie"));
        settings.SetInt("x", 1);
        ASSERT_TRUE(settings.Save());
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A file that cannot be opened or is damaged is reported, left as it is, and the settings work
// in memory.
TEST(StoredSettingsTest, UnusableFileKeepsTheSettingsInMemory) {
    struct Case {
        const char* name;
        // Makes the trouble and answers the file to open.
        std::filesystem::path (*prepare)(const std::filesystem::path& dir);
    };
    const Case cases[] = {
        {"a folder in the way",
         [](const auto& dir) {
             // SQLite cannot open a folder as a database file.
             std::filesystem::create_directories(dir / "settings.db");
             return dir / "settings.db";
         }},
        {"a file where its folder goes",
         [](const auto& dir) {
             // The parent of the wanted path is a regular file, so neither the folder nor the
             // database in it can be created.
             std::ofstream(dir / "blocker") << "x";
             return dir / "blocker" / "settings.db";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pbtest::TempFolder dir;
        std::filesystem::path file = c.prepare(dir.Path());
        engine::LogCapture log;
        StoredSettings s(file);
        EXPECT_FALSE(s.OpenStatus());
        // An ASSERT, because the next line reads the first entry. Exactly one line is expected, so
        // the failure is not logged twice.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
        s.SetInt("k", 4);
        EXPECT_EQ(s.GetInt("k"), 4);
        // Values can be set and read, but with no file behind them Save has to report failure.
        EXPECT_FALSE(s.Save());
    }
}

// Runs `sql` on the file, opened on its own.
void Exec(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Opens for writing and creates the file if needed. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(StoredSettingsTest, ADamagedFileIsKeptAsideAndAFreshOneSavesAgain) {
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path& file);
    };
    const Case cases[] = {
        {"not a database",
         [](const auto& file) {
             // The temporary stream closes at the end of the statement, so the bytes are in the
             // file before the next step. They lack the header SQLite looks for.
             std::ofstream(file) << std::string(8192, 'x');
             // A journal next to the database has to move aside together with it, or it would be
             // taken for the journal of the fresh file.
             std::ofstream(file.string() + "-wal") << "old journal";
         }},
        {"a damaged page",
         [](const auto& file) {
             {
                 StoredSettings s(file);
                 // About 40,000 bytes of values, far more than one page holds, so there is a
                 // second page to damage.
                 for (int i = 0; i < 400; ++i) {
                     s.SetString("key" + std::to_string(i), std::string(100, 'v'));
                 }
                 ASSERT_TRUE(s.Save());
             }
             // Leaving WAL mode moves the journal's content into the main file and removes the
             // journal. Otherwise an intact copy of the page could be read from there.
             Exec(file, "PRAGMA journal_mode=DELETE");
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096); // the header of the second page
             f << std::string(64, '\xff');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pbtest::TempFolder dir;
        std::filesystem::path file = dir / "settings.db";
        c.damage(file);
        // Measured after the damage and before the settings open the file, so it can be compared
        // with the copy that was put aside.
        auto damagedSize = std::filesystem::file_size(file);
        engine::LogCapture log;
        {
            StoredSettings s(file);
            // Opening counts as a success although the old file was unusable, because a fresh one
            // has taken its place.
            ASSERT_TRUE(s.OpenStatus()) << s.OpenStatus().ErrorText();
            s.SetInt("k", 4);
            EXPECT_TRUE(s.Save());
        }
        std::vector<std::filesystem::path> aside;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            if (e.path().filename().string().starts_with("settings.db.damaged-")) {
                aside.push_back(e.path());
            }
        }
        ASSERT_FALSE(aside.empty());
        // A folder is listed in no fixed order. Sorted, the database comes first, since its name
        // is the beginning of the journal's name.
        std::sort(aside.begin(), aside.end());
        EXPECT_EQ(std::filesystem::file_size(aside[0]), damagedSize);
        EXPECT_TRUE(log.Contains("kept as " + aside[0].string() + ", a fresh one is used"));
        if (std::string(c.name) == "not a database") {
            ASSERT_GE(aside.size(), 2u);
            EXPECT_EQ(aside.back(), aside[0].string() + "-wal");
            std::ifstream wal(aside.back());
            std::string journal;
            std::getline(wal, journal);
            EXPECT_EQ(journal, "old journal");
        }
        StoredSettings again(file);
        EXPECT_TRUE(again.OpenStatus());
        EXPECT_EQ(again.GetInt("k"), 4);
        EXPECT_EQ(Pragma(file, "PRAGMA integrity_check"), "ok");
    }
}

TEST(StoredSettingsTest, ValuesOutOfRangeAnswerTheDefaultWithAWarning) {
    pbtest::TempFolder dir;
    std::filesystem::path file = dir / "settings.db";
    { StoredSettings create(file); }
    // Written past the setters, into the table the short-lived object above has created. 1e300
    // does not fit a float, 5.0 fits but lies outside 0 to 1, the big integer does not fit an int,
    // and 0.5 is the valid one.
    Exec(file, "INSERT INTO settings VALUES('SFXVolume', 1e300), ('SFXMusicVolume', 5.0), "
               "('StartLanguage_', 9223372036854775807), ('Near', 0.5)");
    engine::LogCapture log;
    StoredSettings s(file);
    ASSERT_TRUE(s.OpenStatus());
    EXPECT_TRUE(log.Contains("SFXVolume holds a number out of range"));
    struct Case {
        const char* key;
        float expected;
    };
    for (const Case& c : {Case{"SFXVolume", 1}, Case{"SFXMusicVolume", 1}, Case{"Near", 0.5f}}) {
        EXPECT_EQ(s.GetFloatIn(c.key, 0, 1, 1), c.expected) << c.key;
    }
    EXPECT_TRUE(log.Contains("SFXMusicVolume 5.000000 is outside"));
    // The stored number is cut to 2147483647 and then found outside 0 to 1. The answer is the
    // default 0 and not the nearer limit 1, so the value is replaced, not clamped.
    EXPECT_EQ(s.GetIntIn("StartLanguage_", 0, 1, 0), 0);
    EXPECT_TRUE(log.Contains("StartLanguage_ 2147483647 is outside 0 to 1; 0 used"));
}

// A child saves increasing counters in a loop and is killed at some point: the file then holds
// one of the values the child saved, whole, and the database is intact.
TEST(StoredSettingsTest, SurvivesAKillWhileSaving) {
    pbtest::TempFolder dir;
    const std::filesystem::path file = dir / "settings.db";
    // The counter the file held after the round before; the next child has to get beyond it.
    int previous = 0;
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            StoredSettings s(file);
            // Goes on from the stored value, so the counter keeps growing over the rounds. The
            // loop has no end of its own: the child stops by the kill or through _exit.
            for (int i = s.GetInt("counter") + 1;; ++i) {
                s.SetInt("counter", i);
                s.SetString("copy", std::to_string(i));
                s.SetFloat("half", static_cast<float>(i) * 0.5f);
                // The number is sent only after Save has succeeded, so whatever the parent reads
                // was already saved.
                if (!s.Save() || write(fds[1], &i, sizeof i) != sizeof i) {
                    // Leaves without running destructors or the rest of the test program, which
                    // belong to the parent.
                    _exit(2);
                }
            }
        }
        // The parent must give up its own write end, or the read loop after the kill would wait
        // forever for the end of the pipe.
        close(fds[1]);
        int confirmed = 0, value = 0, count = 0;
        // Waits for 5, 15 and then 25 confirmations, so the kill lands at a different depth in
        // each round.
        while (count < 5 + round * 10 && read(fds[0], &value, sizeof value) == sizeof value) {
            confirmed = value;
            ++count;
        }
        kill(pid, SIGKILL);
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            confirmed = value; // confirmations sent before the kill landed
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child gave up";
        ASSERT_GT(confirmed, previous);

        // Closed again at the end of the round, so no SQLite connection of the parent is carried
        // into the next fork.
        StoredSettings s(file);
        ASSERT_TRUE(s.OpenStatus()) << s.OpenStatus().ErrorText();
        int stored = s.GetInt("counter");
        // The kill can land between a finished Save and its confirmation: with 7 confirmed, the
        // file may hold 7 or already 8.
        EXPECT_TRUE(stored == confirmed || stored == confirmed + 1) << stored << " " << confirmed;
        // The three values are set before one Save, so a copy or half that belongs to another
        // counter would mean that a save was torn apart.
        EXPECT_EQ(s.GetString("copy"), std::to_string(stored));
        EXPECT_EQ(s.GetFloat("half"), static_cast<float>(stored) * 0.5f);
        EXPECT_EQ(Pragma(file, "PRAGMA integrity_check"), "ok");
        previous = stored;
    }
}

} // namespace
