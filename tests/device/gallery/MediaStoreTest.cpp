/*
 * Checks the on-device picture store through what it leaves behind: the address an insertion
 * returns, the rows read back through Entries, and the copied files on disk. Stores are built on a
 * temporary folder that a test can reopen, damage or replace with a plain file, while the headless
 * world's clock is fixed so that times can be compared exactly. Ids carry the tests' order: a new
 * folder starts at 1, and each insertion takes the next number.
 */
#include "device/gallery/MediaStore.hpp"

#include "engine/platform/LocalClock.hpp"
#include "engine/platform/UserFolders.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/ReadFile.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MediaStoreTest : public pbtest::WorldTest {
  protected:
    // Time moves from here just by stepping the world, so stored times have exact expected values.
    void SetUp() override { world.GetService<engine::LocalClock>().Fix({2024, 5, 1, 15, 4, 7}); }

    std::string Insert(device::MediaStore& store, const std::vector<uint8_t>& png,
                       const std::string& title) {
        auto r = store.InsertImage({png, 540, 960}, title, "Description");
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a string.
        EXPECT_TRUE(r.Ok()) << r.ErrorText();
        return r.Ok() ? r.Value() : std::string();
    }

    pbtest::TempFolder data;
    // Lengths and bytes both differ, so a mixed-up copy shows in its size and its content.
    const std::vector<uint8_t> first = {1, 1, 1}, second = {2, 2, 2, 2};
};

TEST_F(MediaStoreTest, EachInsertionIsANewEntryWithItsOwnCopy) {
    device::MediaStore store(world, data.Path());
    std::string a = Insert(store, first, "MyPictureBook_2024-05-01_15-04-07.png");
    headless.StepSeconds(2);
    std::string b = Insert(store, first, "MyPictureBook_2024-05-01_15-04-09.png");
    EXPECT_EQ(a, "content://media/external/images/media/1");
    EXPECT_EQ(b, "content://media/external/images/media/2");

    std::vector<device::MediaEntry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 2u);
    const device::MediaEntry& e = entries[0];
    EXPECT_EQ(e.id, 1);
    EXPECT_EQ(e.title, "MyPictureBook_2024-05-01_15-04-07.png");
    EXPECT_EQ(e.description, "Description");
    EXPECT_EQ(e.size, 3);
    EXPECT_EQ(e.width, 540);
    EXPECT_EQ(e.height, 960);
    // The fixed clock read as UTC: 2024-05-01 begins at 1714521600, and 15:04:07 adds 54247
    // seconds.
    EXPECT_EQ(e.time, 1714575847);
    EXPECT_EQ(entries[1].time, e.time + 2);
    EXPECT_NE(entries[0].path, entries[1].path);
    EXPECT_EQ(pbtest::ReadFile(e.path), std::string("\1\1\1"));
    EXPECT_EQ(device::MediaStore::IdOf(b), 2);
    // Trailing characters spoil the whole address: "2x" gives 0, not 2.
    EXPECT_EQ(device::MediaStore::IdOf("content://media/external/images/media/2x"), 0);
}

// An entry keeps its own copy: a later file written under the same name, or a later entry,
// changes nothing it holds.
TEST_F(MediaStoreTest, AnEntrysCopyIsUnchangedByLaterWrites) {
    device::MediaStore store(world, data.Path());
    Insert(store, first, "a");
    Insert(store, second, "a");
    std::vector<device::MediaEntry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(pbtest::ReadFile(entries[0].path), std::string("\1\1\1"));
    EXPECT_EQ(pbtest::ReadFile(entries[1].path), std::string("\2\2\2\2"));
}

TEST_F(MediaStoreTest, IdsGrowAcrossRestartsAndPastADamagedDatabase) {
    {
        device::MediaStore store(world, data.Path());
        Insert(store, first, "a");
        Insert(store, first, "b");
    }
    {
        device::MediaStore store(world, data.Path());
        EXPECT_EQ(store.Entries().size(), 2u);
        EXPECT_EQ(Insert(store, first, "c"), "content://media/external/images/media/3");
    }
    fs::path db = data / "media.db";
    // SQLite's side files belong to the old database; removing them leaves the overwritten main
    // file as all the next store finds.
    for (const char* extra : {"-wal", "-shm"}) {
        fs::remove(fs::path(db.string() + extra));
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // store opens.
    std::ofstream(db, std::ios::trunc) << "this is no database, but it is somebody's";
    device::MediaStore store(world, data.Path());
    // Copies 1 to 3 outlive the lost rows; starting again at 1 would collide with 1.png.
    EXPECT_EQ(Insert(store, second, "d"), "content://media/external/images/media/4")
        << "a fresh database goes on after the copies that are still there";
    EXPECT_EQ(pbtest::ReadFile(data / "media" / "1.png"), std::string("\1\1\1"));
    int asides = 0;
    for (const auto& e : fs::directory_iterator(data.Path())) {
        if (e.path().filename().string().starts_with("media.db.damaged-")) {
            ++asides;
            EXPECT_EQ(pbtest::ReadFile(e.path()), "this is no database, but it is somebody's");
        }
    }
    EXPECT_EQ(asides, 1);
    EXPECT_TRUE(headless.log.Contains("; set aside as "));
}

TEST_F(MediaStoreTest, TitlesAreDataNotStatements) {
    device::MediaStore store(world, data.Path());
    // Pasted into an SQL string, the quote would end it and the rest would drop the table, failing
    // the second insertion.
    const std::string title = "x'); DROP TABLE images; --";
    Insert(store, first, title);
    Insert(store, first, "y");
    std::vector<device::MediaEntry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, title);
}

TEST_F(MediaStoreTest, AStoreThatCannotWriteReportsAndKeepsNothingHalfDone) {
    pbtest::TempFolder root;
    std::ofstream(root / "file") << "x";
    // A regular file stands where the folder should be, so nothing can be created beneath it.
    device::MediaStore store(world, root / "file");
    auto r = store.InsertImage({first, 1, 1}, "a", "b");
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.ErrorText().find("media store"), std::string::npos) << r.ErrorText();
    EXPECT_TRUE(store.Entries().empty());
}

TEST_F(MediaStoreTest, TheWorldsStoreLivesInItsDataFolder) {
    auto& store = world.GetService<device::MediaStore>();
    Insert(store, first, "a");
    EXPECT_EQ(store.DatabaseFile().parent_path(), world.GetService<engine::UserFolders>().Data());
    EXPECT_TRUE(fs::exists(store.DatabaseFile()));
}

} // namespace
