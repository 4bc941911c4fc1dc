/*
 * Holds settings in memory as typed values and keeps them in an SQLite table. The constructor
 * opens the file, checks it and loads its rows; a damaged file is renamed and a new one started.
 * Getters and setters work on values_ alone, and each change notes its key in changed_. Save
 * writes the noted keys in one transaction, and the destructor calls it when changes are left. If
 * no database can be opened, db_ is null, the values still work in memory and Save returns an
 * error.
 */
#include "engine/settings/StoredSettings.hpp"

#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Application.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <system_error>

namespace engine {
namespace {

// Owns one prepared statement. Copying is barred because two owners would finalise it twice;
// finalising a null statement does nothing.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Makes the new file's name durable: without it a power cut can lose the file it names.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

// One connection and the statements Save uses again and again. The statements are members, so they
// are finalised when this struct goes.
struct StoredSettings::Database {
    sqlite3* db = nullptr;
    Statement upsert, remove, clear, begin, commit, rollback;

    // NOTE: close_v2 waits for the statements, which are finalised after this body.
    ~Database() { sqlite3_close_v2(db); }
    // SQLite's message describes the latest call on the connection, so call this before making
    // another one. db is null when SQLite could not even allocate the connection.
    Error Fail(std::string_view what) const {
        return Error{std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
    }
    Status Exec(const char* sql) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return Fail(sql);
        }
        return Status::Success();
    }
    Status Prepare(Statement& s, const char* sql) const {
        if (sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr) != SQLITE_OK) {
            return Fail(sql);
        }
        return Status::Success();
    }
    // For statements that return no rows: a row would count as failure. Reset makes the statement
    // ready for its next use, and clearing the bindings drops pointers to text that the caller
    // owns.
    Status Run(Statement& s) const {
        int rc = sqlite3_step(s.stmt);
        sqlite3_reset(s.stmt);
        sqlite3_clear_bindings(s.stmt);
        if (rc != SQLITE_DONE) {
            return Fail(sqlite3_sql(s.stmt));
        }
        return Status::Success();
    }
    // The single text a pragma answers, or empty.
    std::string Query(const char* sql) const {
        // An empty answer can mean a failed statement, no row or a null value; callers treat it as
        // failure.
        Statement s;
        std::string out;
        if (Prepare(s, sql) && sqlite3_step(s.stmt) == SQLITE_ROW) {
            if (const unsigned char* text = sqlite3_column_text(s.stmt, 0)) {
                out = reinterpret_cast<const char*>(text);
            }
        }
        return out;
    }
};

StoredSettings::StoredSettings(World& world)
    : StoredSettings(std::filesystem::path(world.GetService<Application>().PersistentDataPath()) /
                     FileName) {}

StoredSettings::StoredSettings(const std::filesystem::path& file) : file_(file) {
    openStatus_ = Open();
    // NOTE: a damaged file is kept for whoever wants to rescue it, and a fresh one takes its
    // place, so that what is set from now on is saved again.
    // NOTE: moved while still open: closing would delete a journal it does not understand.
    if (!openStatus_ && Damaged()) {
        // Uses openStatus_ in its log line, so it must run before the second Open replaces that
        // status.
        bool moved = SetAside();
        db_.reset();
        // Load may have read some rows before it hit the damage; they must not mix with the fresh
        // file.
        values_.clear();
        if (moved) {
            openStatus_ = Open();
        }
    }
    if (!openStatus_) {
        // A null db_ is what tells Save and the destructor that there is nowhere to write.
        db_.reset();
        PlatformLog::Error("settings: " + openStatus_.ErrorText() + "; kept in memory only");
    }
}

// Tells damage from other failures, so a file that is merely locked or not permitted is left where
// it is. Without a finding from the check it relies on the connection's last error code, so no
// other SQLite call may come between the failure and this one.
bool StoredSettings::Damaged() const {
    std::error_code ec;
    if (damagedByCheck_) {
        return true;
    }
    if (!db_ || !db_->db || !std::filesystem::is_regular_file(file_, ec)) {
        return false;
    }
    int code = sqlite3_errcode(db_->db);
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool StoredSettings::SetAside() {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = file_.string() + ".damaged-" + stamp;
    std::error_code ec;
    // A second file set aside within the same second gets -2, the next -3. Without this, rename
    // would replace the earlier copy.
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = file_.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        PlatformLog::Error("settings: " + file_.string() +
                           " is damaged and cannot be moved aside: " + ec.message());
        return false;
    }
    // The write-ahead log can hold saved data that has not reached the main file yet, and SQLite
    // finds it by name. It has to move along, both for a rescue and so that the fresh file does
    // not meet an old log.
    for (const char* part : {"-wal", "-shm"}) {
        std::filesystem::path companion = file_.string() + part;
        if (std::filesystem::exists(companion, ec)) {
            std::filesystem::rename(companion, aside + part, ec);
        }
    }
    SyncFolder(file_.parent_path().empty() ? "." : file_.parent_path());
    PlatformLog::Warn("settings: " + file_.string() + " was damaged (" + openStatus_.ErrorText() +
                      "); kept as " + aside + ", a fresh one is used");
    return true;
}

StoredSettings::~StoredSettings() {
    if (db_ && (cleared_ || !changed_.empty())) {
        // NOTE: a failed save has logged why; a destructor has nobody else to tell.
        (void)Save();
    }
}

// Runs a second time after a damaged file was moved, so it resets the damage flag first. On
// success the table exists, the statements are prepared and values_ is filled.
Status StoredSettings::Open() {
    damagedByCheck_ = false;
    std::error_code ec;
    if (file_.has_parent_path()) {
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (ec) {
            return Error{"cannot create " + file_.parent_path().string() + ": " + ec.message()};
        }
    }
    // Asked before SQLite creates the file; a new file needs its folder synced further down.
    bool existed = std::filesystem::exists(file_, ec);
    db_ = std::make_unique<Database>();
    if (sqlite3_open_v2(file_.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        return db_->Fail("cannot open " + file_.string());
    }
    // Waits up to two seconds for a lock held by another connection before giving up.
    sqlite3_busy_timeout(db_->db, 2000);
    // SQLite reads the file on first use rather than on opening, so a file that is no database
    // fails here. The answer is the mode really in force, which may differ from the one requested.
    std::string mode = db_->Query("PRAGMA journal_mode=WAL");
    if (mode.empty()) {
        return db_->Fail("cannot use " + file_.string());
    }
    if (mode != "wal") {
        // NOTE: some file systems (network homes) cannot share the WAL index; the rollback
        // journal with a full sync keeps every save whole there too.
        PlatformLog::Warn("settings: " + file_.string() + " keeps a " + mode + " journal");
    }
    if (std::string check = db_->Query("PRAGMA quick_check"); check != "ok") {
        // Text other than ok is a finding of damage. No text means the check itself failed, and
        // Damaged then goes by the error code.
        damagedByCheck_ = !check.empty();
        return Error{file_.string() + " is damaged: " + (check.empty() ? "unreadable" : check)};
    }
    Status s = db_->Exec("PRAGMA synchronous=FULL");
    if (s) {
        // NOTE: no declared type on value, so each row keeps the type it was written with.
        s = db_->Exec("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value)");
    }
    if (s && !existed) {
        SyncFolder(file_.parent_path().empty() ? "." : file_.parent_path());
    }
    // Prepared after the table is created, because preparing fails on an unknown table. BEGIN
    // IMMEDIATE takes the write lock up front, so a rival writer is noticed before any change is
    // made.
    const std::pair<Statement*, const char*> statements[] = {
        {&db_->upsert, "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&db_->remove, "DELETE FROM settings WHERE key = ?1"},
        {&db_->clear, "DELETE FROM settings"},
        {&db_->begin, "BEGIN IMMEDIATE"},
        {&db_->commit, "COMMIT"},
        {&db_->rollback, "ROLLBACK"},
    };
    for (const auto& [stmt, sql] : statements) {
        // After the first failure the rest are skipped and s keeps that first error.
        if (s) {
            s = db_->Prepare(*stmt, sql);
        }
    }
    return s ? Load() : s;
}

Status StoredSettings::Load() {
    Statement select;
    if (Status s = db_->Prepare(select, "SELECT key, value FROM settings"); !s) {
        return s;
    }
    int rc;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        // The byte count is asked for after the text, so it is the length of that text, and zero
        // bytes inside a key survive.
        std::string name(key ? key : "", sqlite3_column_bytes(select.stmt, 0));
        switch (sqlite3_column_type(select.stmt, 1)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(select.stmt, 1);
            // The column can hold 64 bits, so values outside int are clamped: with a 32-bit int,
            // 3000000000 loads as 2147483647.
            values_[name] = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
            break;
        }
        case SQLITE_FLOAT: {
            // NOTE: a double beyond float's range has no float value; it is left out.
            double v = sqlite3_column_double(select.stmt, 1);
            if (std::isfinite(v) && std::abs(v) <= FLT_MAX) {
                values_[name] = static_cast<float>(v);
            } else {
                PlatformLog::Warn("settings: " + name + " holds a number out of range; left out");
            }
            break;
        }
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1));
            values_[name] = std::string(text ? text : "", sqlite3_column_bytes(select.stmt, 1));
            break;
        }
        default:
            break; // blobs and nulls are not ours
        }
    }
    // The loop also ends on an error, so anything but SQLITE_DONE means the rows were not all
    // read.
    if (rc != SQLITE_DONE) {
        return db_->Fail("cannot read " + file_.string());
    }
    return Status::Success();
}

// The stored type must match: nothing is converted, so a key set with SetFloat gives the default
// here, just like a missing key.
int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<int>(it->second)
               ? std::get<int>(it->second)
               : defaultValue;
}

// A whole number such as 2.0 still comes back as a float after a reload, because the untyped
// column keeps it as a real.
float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<float>(it->second)
               ? std::get<float>(it->second)
               : defaultValue;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<std::string>(it->second)
               ? std::get<std::string>(it->second)
               : std::string(defaultValue);
}

void StoredSettings::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void StoredSettings::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void StoredSettings::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void StoredSettings::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    // Notes the key, not the value, so Save writes what the key holds at that moment: set to 1 and
    // then to 2, it is saved as 2. Setting an equal value still counts as a change.
    changed_.insert(it->first);
}

// Both bounds are allowed. A value outside gives the default and not the nearest bound: 12 in 0 to
// 10 with default 5 returns 5. The stored value stays as it is, and the default itself is returned
// even if it lies outside.
int StoredSettings::GetIntIn(std::string_view key, int min, int max, int defaultValue) const {
    int v = GetInt(key, defaultValue);
    if (v < min || v > max) {
        PlatformLog::Warn("settings: " + std::string(key) + " " + std::to_string(v) +
                          " is outside " + std::to_string(min) + " to " + std::to_string(max) +
                          "; " + std::to_string(defaultValue) + " used");
        return defaultValue;
    }
    return v;
}

float StoredSettings::GetFloatIn(std::string_view key, float min, float max,
                                 float defaultValue) const {
    float v = GetFloat(key, defaultValue);
    // Written as a negation so that NaN, which fails both comparisons, also gives the default.
    if (!(v >= min && v <= max)) {
        PlatformLog::Warn("settings: " + std::string(key) + " " + std::to_string(v) +
                          " is outside " + std::to_string(min) + " to " + std::to_string(max) +
                          "; " + std::to_string(defaultValue) + " used");
        return defaultValue;
    }
    return v;
}

bool StoredSettings::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void StoredSettings::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) {
        // Comes before the erase, which destroys the string it refers to. A key in changed_ that
        // is missing from values_ tells WriteChanges to delete its row.
        changed_.insert(it->first);
        values_.erase(it);
    }
}

void StoredSettings::DeleteAll() {
    values_.clear();
    // Emptying the table covers the earlier changes. Keys set after this are noted anew and
    // written after the clear.
    changed_.clear();
    cleared_ = true;
}

Status StoredSettings::Save() {
    if (!db_) {
        return Error{"settings: not saved, " + file_.string() + " is not open"};
    }
    if (!cleared_ && changed_.empty()) {
        return Status::Success();
    }
    // If the transaction cannot begin there is nothing to undo, so the rollback below belongs to
    // failures after this point.
    Status s = db_->Run(db_->begin);
    if (s) {
        s = WriteChanges();
        if (s) {
            s = db_->Run(db_->commit);
        }
        if (!s) {
            // A commit can fail and leave the transaction open, which would block the next BEGIN.
            // The rollback has its own status, so s still carries the original error.
            if (Status undone = db_->Run(db_->rollback); !undone) {
                PlatformLog::Error("settings: rollback failed: " + undone.ErrorText());
            }
        }
    }
    if (!s) {
        PlatformLog::Error("settings: save failed: " + s.ErrorText());
        // changed_ and cleared_ are left as they were, so the next Save tries the same changes
        // again.
        return s;
    }
    changed_.clear();
    cleared_ = false;
    return s;
}

// Must run inside the transaction opened by Save, which undoes a partial write. The clear goes
// first, or it would wipe the rows written here.
Status StoredSettings::WriteChanges() {
    if (cleared_) {
        if (Status s = db_->Run(db_->clear); !s) {
            return s;
        }
    }
    for (const std::string& key : changed_) {
        auto it = values_.find(key);
        Statement& stmt = it == values_.end() ? db_->remove : db_->upsert;
        // SQLITE_STATIC means SQLite keeps the pointer without copying. The key lives in changed_
        // and the value in values_, and neither changes before Run has stepped and cleared the
        // bindings.
        sqlite3_bind_text(stmt.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int>) {
                        sqlite3_bind_int(stmt.stmt, 2, v);
                    } else if constexpr (std::is_same_v<T, float>) {
                        // Every float fits a double exactly, so the cast back in Load restores the
                        // same value.
                        sqlite3_bind_double(stmt.stmt, 2, v);
                    } else {
                        sqlite3_bind_text(stmt.stmt, 2, v.data(), static_cast<int>(v.size()),
                                          SQLITE_STATIC);
                    }
                },
                it->second);
        }
        if (Status s = db_->Run(stmt); !s) {
            return s;
        }
    }
    return Status::Success();
}

} // namespace engine
