/*
 * Keeps saved images as PNG copies in a folder, with one SQLite row for each. InsertImage and
 * Entries call Open first, so the database is opened on first use and then kept in db_. Open lets
 * OpenFile prepare and check the file, and if that fails on an existing file, SetAside renames it
 * and OpenFile starts a new one. InsertImage puts the row and its copy into one transaction, and
 * callers get a content address whose number IdOf reads back.
 */
#include "device/gallery/MediaStore.hpp"

#include "engine/base/DurableFile.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/LocalClock.hpp"
#include "engine/platform/UserFolders.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <system_error>

namespace device {
namespace {

// AUTOINCREMENT keeps ids of deleted rows from being given out again and makes SQLite keep the
// sqlite_sequence table that OpenFile seeds.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS images(id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "title TEXT NOT NULL, description TEXT NOT NULL, path TEXT NOT NULL, size INTEGER NOT NULL, "
    "time INTEGER NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL)";
constexpr const char* SelectColumns =
    "SELECT id, title, description, path, size, time, width, height FROM images";

// The highest id among the copies in `folder` ("<id>.png"), so a fresh database never hands out
// an id whose copy is still there.
int64_t HighestCopyId(const std::filesystem::path& folder) {
    int64_t highest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string stem = entry.path().stem().string();
        int64_t id = 0;
        auto [end, err] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
        // The whole stem must be a number: "12.png" counts as 12, "12-old.png" is passed over.
        if (err == std::errc() && end == stem.data() + stem.size()) {
            highest = std::max(highest, id);
        }
    }
    return highest;
}

std::string Column(sqlite3_stmt* s, int i) {
    // The text is fetched before its byte count, the order SQLite asks for. NULL becomes an empty
    // string.
    const unsigned char* text = sqlite3_column_text(s, i);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, i)) : "";
}

} // namespace

// Owns the connection. Statements from Prepare are finalized by their own pointers, and closing
// accepts a null handle.
struct MediaStore::Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close_v2(db); }

    engine::Error Fail(std::string_view what) const {
        // The handle is null only when SQLite could not allocate one.
        return engine::Error{"media store: " + std::string(what) + ": " +
                             (db ? sqlite3_errmsg(db) : "out of memory")};
    }
    engine::Status Exec(const char* sql) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return Fail(sql);
        }
        return engine::Status::Success();
    }
    // A statement for one use; null when it does not prepare.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> Prepare(const char* sql) const {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return {s, &sqlite3_finalize};
    }
    // First column of the first row. A statement that fails and a query without rows both give an
    // empty string, which OpenFile takes as a sign of trouble.
    std::string Text(const char* sql) const {
        auto s = Prepare(sql);
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? Column(s.get(), 0) : "";
    }
};

MediaStore::MediaStore(engine::World& world)
    : MediaStore(world, world.GetService<engine::UserFolders>().Data()) {}

MediaStore::MediaStore(engine::World& world, std::filesystem::path folder)
    : world_(world), folder_(std::move(folder)) {}

// Defined here, where Database is a complete type that can be deleted.
MediaStore::~MediaStore() = default;

engine::Status MediaStore::Open() {
    if (db_) {
        return engine::Status::Success();
    }
    engine::Status s = OpenFile();
    if (!s && std::filesystem::exists(DatabaseFile())) {
        // NOTE: what it held stays beside, under a name of its own; the copies stay too.
        SetAside(s.ErrorText());
        // The second try finds no file under the name, provided the rename worked, and creates an
        // empty database.
        s = OpenFile();
    }
    if (!s) {
        // Open takes a set db_ as ready for use, so a half-opened one must go; the next call then
        // tries again.
        db_.reset();
    }
    return s;
}

engine::Status MediaStore::OpenFile() {
    std::error_code ec;
    std::filesystem::create_directories(CopiesFolder(), ec);
    if (ec) {
        return engine::Error{"media store: cannot create " + CopiesFolder().string() + ": " +
                             ec.message()};
    }
    engine::RemoveStaleTemporaries(CopiesFolder());
    // Stored before opening, since SQLite usually hands back a handle even on failure: Fail reads
    // the message from it and the destructor closes it.
    db_ = std::make_unique<Database>();
    if (sqlite3_open_v2(DatabaseFile().c_str(), &db_->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        return db_->Fail("cannot open " + DatabaseFile().string());
    }
    // Waits up to two seconds for a lock held by another connection before giving up.
    sqlite3_busy_timeout(db_->db, 2000);
    if (db_->Text("PRAGMA journal_mode=WAL").empty()) {
        return db_->Fail("cannot use " + DatabaseFile().string());
    }
    if (std::string check = db_->Text("PRAGMA quick_check"); check != "ok") {
        return engine::Error{"media store: " + DatabaseFile().string() +
                             " is damaged: " + (check.empty() ? "unreadable" : check)};
    }
    // In WAL mode, FULL syncs the log at each commit, so a committed row survives a power loss.
    engine::Status s = db_->Exec("PRAGMA synchronous=FULL");
    if (s) {
        s = db_->Exec(Schema);
    }
    // SQLite adds the row for images at the first insert, so a count of 0 means that no id was
    // given out yet. With copies up to 7.png the sequence starts at 7 and the next image gets 8;
    // with no copies it starts at 0 and the first gets 1.
    if (s && db_->Text("SELECT count(*) FROM sqlite_sequence WHERE name = 'images'") == "0") {
        auto seed = db_->Prepare("INSERT INTO sqlite_sequence(name, seq) VALUES('images', ?1)");
        if (!seed ||
            sqlite3_bind_int64(seed.get(), 1, HighestCopyId(CopiesFolder())) != SQLITE_OK ||
            sqlite3_step(seed.get()) != SQLITE_DONE) {
            s = db_->Fail("cannot start the id sequence");
        }
    }
    return s;
}

void MediaStore::SetAside(const std::string& why) {
    // The connection has to be closed before its files are renamed.
    db_.reset();
    std::filesystem::path aside = DatabaseFile();
    aside += ".damaged-" + std::to_string(world_.GetService<engine::LocalClock>().UnixTime());
    std::error_code ec;
    std::filesystem::rename(DatabaseFile(), aside, ec);
    // The log and shared-memory files belong to the old database: the log may hold commits not yet
    // in the main file, and it must not lie beside the new one. They may well not exist, so errors
    // are ignored.
    for (const char* extra : {"-wal", "-shm"}) {
        std::filesystem::path from = DatabaseFile();
        from += extra;
        std::filesystem::path to = aside;
        to += extra;
        std::filesystem::rename(from, to, ec);
    }
    engine::PlatformLog::Error(why + "; set aside as " + aside.string());
}

engine::Result<std::string> MediaStore::InsertImage(const MediaImage& image, std::string_view title,
                                                    std::string_view description) {
    if (engine::Status opened = Open(); !opened) {
        return engine::Error{opened.ErrorText()};
    }
    // Takes the write lock at once, so a busy database is noticed before anything is written.
    if (engine::Status begun = db_->Exec("BEGIN IMMEDIATE"); !begun) {
        return engine::Error{begun.ErrorText()};
    }
    // The copy is named after the id, which exists only after the insert, so path starts empty and
    // is filled in by the update below.
    auto insert = db_->Prepare("INSERT INTO images(title, description, path, size, time, width, "
                               "height) VALUES(?1, ?2, '', ?3, ?4, ?5, ?6)");
    engine::Status s = insert ? engine::Status::Success() : db_->Fail("cannot insert");
    std::filesystem::path copy;
    int64_t id = 0;
    if (s) {
        // SQLITE_STATIC makes no copy; title and description outlive the statement's single step.
        sqlite3_bind_text(insert.get(), 1, title.data(), static_cast<int>(title.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 2, description.data(), static_cast<int>(description.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(insert.get(), 3, static_cast<int64_t>(image.png.size()));
        sqlite3_bind_int64(insert.get(), 4, world_.GetService<engine::LocalClock>().UnixTime());
        sqlite3_bind_int(insert.get(), 5, image.width);
        sqlite3_bind_int(insert.get(), 6, image.height);
        s = sqlite3_step(insert.get()) == SQLITE_DONE ? s : db_->Fail("cannot insert");
    }
    if (s) {
        id = sqlite3_last_insert_rowid(db_->db);
        copy = CopiesFolder() / (std::to_string(id) + ".png");
        // Written before the commit, so a committed row has its copy on disk.
        s = engine::WriteFileDurably(copy, image.png);
    }
    if (s) {
        auto update = db_->Prepare("UPDATE images SET path = ?1 WHERE id = ?2");
        bool done =
            update &&
            sqlite3_bind_text(update.get(), 1, copy.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_int64(update.get(), 2, id) == SQLITE_OK &&
            sqlite3_step(update.get()) == SQLITE_DONE;
        s = done ? s : db_->Fail("cannot insert");
    }
    if (s) {
        s = db_->Exec("COMMIT");
    }
    // Each step above runs only if the one before succeeded, so any failure ends here: the row is
    // rolled back and the copy removed, leaving neither without the other.
    if (!s) {
        if (engine::Status undone = db_->Exec("ROLLBACK"); !undone) {
            engine::PlatformLog::Error(undone.ErrorText());
        }
        if (!copy.empty()) {
            std::error_code ec;
            std::filesystem::remove(copy, ec);
        }
        return engine::Error{s.ErrorText()};
    }
    return std::string(ContentPrefix) + std::to_string(id);
}

// Rows in the order of their ids; the list is also empty when the store does not open.
std::vector<MediaEntry> MediaStore::Entries() {
    std::vector<MediaEntry> out;
    if (!Open()) {
        return out;
    }
    auto select = db_->Prepare((std::string(SelectColumns) + " ORDER BY id").c_str());
    while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
        sqlite3_stmt* s = select.get();
        out.push_back({sqlite3_column_int64(s, 0), Column(s, 1), Column(s, 2), Column(s, 3),
                       sqlite3_column_int64(s, 4), sqlite3_column_int64(s, 5),
                       sqlite3_column_int(s, 6), sqlite3_column_int(s, 7)});
    }
    return out;
}

std::optional<MediaEntry> MediaStore::Find(int64_t id) {
    // Loads the whole table and searches it in memory, so the cost grows with the number of
    // images.
    for (MediaEntry& e : Entries()) {
        if (e.id == id) {
            return std::move(e);
        }
    }
    return std::nullopt;
}

int64_t MediaStore::IdOf(std::string_view contentAddress) {
    if (!contentAddress.starts_with(ContentPrefix)) {
        return 0;
    }
    std::string_view digits = contentAddress.substr(ContentPrefix.size());
    int64_t id = 0;
    auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The rest must be a number to its last character: "12" gives 12, while "12/x" or nothing
    // after the prefix gives 0, an id the sequence never hands out.
    return err == std::errc() && end == digits.data() + digits.size() ? id : 0;
}

} // namespace device
