// Cached downloadable files: names from the server stay inside the cache folder, versions live
// in the stored settings, and a file is cached whole or not at all.
#include "app/net/NetworkFileModel.hpp"
#include "app/net/NetworkCommands.hpp"
#include "engine/settings/StoredSettings.hpp"

#include "tests/app/net/NetFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using app::NetworkFileModel;

class NetworkFileModelTest : public nettest::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        // FILES_DIRECTORY is static, so the service is made in each test to point it at this
        // test's own temporary folder. Without this call the paths would not lead there.
        Service(); // sets the cache folder
    }
    static NetworkFileModel Named(std::string name, std::string version = "2") {
        NetworkFileModel model;
        model.originalName = std::move(name);
        model.version = std::move(version);
        return model;
    }
    // Every file in the data folder but the stored settings' database.
    std::vector<std::string> FilesOnDisk() const {
        std::vector<std::string> out;
        // With an error code a folder that does not exist gives an empty list instead of an
        // exception.
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder / "data", ec)) {
            const std::string name = std::filesystem::relative(e.path(), folder / "data").string();
            // Compares only the beginning of the name, so files that add a suffix to the
            // database's name are left out too.
            if (e.is_regular_file() && name.rfind(engine::StoredSettings::FileName, 0) != 0) {
                out.push_back(name);
            }
        }
        return out;
    }
    std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
};

TEST_F(NetworkFileModelTest, OnlyPlainNamesArePlacedInTheCache) {
    EXPECT_EQ(NetworkFileModel::FILES_DIRECTORY, (folder / "data" / "files").string());
    struct Case {
        std::string original;
        std::string cached; // relative to the cache folder; empty: refused
    };
    // Quotes are removed before the name is judged, so a quoted \"..\" is refused like a bare one.
    // Dots matter only when they are the whole name: ..a..b is accepted. The explicit length 8
    // keeps the zero byte inside its string (3 + 1 + 4 characters); without it the name would end
    // at nul and be an ordinary one.
    const Case cases[] = {
        {"songs.json", "songs.json"},
        {"\"quoted\".png", "quoted.png"},
        {"..a..b", "..a..b"},
        {"../escape.txt", ""},
        {"..", ""},
        {"\"..\"", ""},
        {".", ""},
        {"/etc/passwd", ""},
        {"sub/file", ""},
        {"sub\\file", ""},
        {"", ""},
        {"\"\"", ""},
        {std::string("nul\0byte", 8), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        NetworkFileModel model = Named(c.original);
        // A refused name gives an empty path in both forms, and saving and looking up must fail as
        // well, not fall back to the folder itself.
        if (c.cached.empty()) {
            EXPECT_EQ(model.BuildPathToCacheFile(false), "");
            EXPECT_EQ(model.BuildPathToCacheFile(true), "");
            EXPECT_FALSE(model.SaveToCache(Bytes("x")).Ok());
            EXPECT_FALSE(model.IsFileExistsInCache());
        } else {
            EXPECT_EQ(model.BuildPathToCacheFile(false),
                      NetworkFileModel::FILES_DIRECTORY + "/" + c.cached);
            // With true the path is relative to the data folder, with false it is the full path.
            EXPECT_EQ(model.BuildPathToCacheFile(true), "files/" + c.cached);
            EXPECT_TRUE(model.SaveToCache(Bytes("x")).Ok());
            EXPECT_TRUE(model.IsFileExistsInCache());
        }
    }
    // The listing covers the whole data folder, one level above the cache: had ../escape.txt been
    // written, it would appear here as escape.txt.
    const std::vector<std::string> expected = {"files/..a..b", "files/quoted.png",
                                               "files/songs.json"};
    auto files = FilesOnDisk();
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
}

TEST_F(NetworkFileModelTest, VersionsAreStoredUnderTheOriginalName) {
    auto& settings = world.GetService<engine::StoredSettings>();
    NetworkFileModel songs = Named("songs.json", "3");
    EXPECT_TRUE(songs.IsOutOfDateVersion(settings)) << "never stored";
    // An empty version never asks for a download, even when nothing is stored under the name yet.
    EXPECT_FALSE(Named("songs.json", "").IsOutOfDateVersion(settings));
    songs.SaveFileVersion(settings);
    // The file's original name is itself the settings key, without a prefix.
    EXPECT_EQ(settings.GetString("songs.json"), "3");
    EXPECT_FALSE(songs.IsOutOfDateVersion(settings));
    EXPECT_TRUE(Named("songs.json", "4").IsOutOfDateVersion(settings));
}

TEST_F(NetworkFileModelTest, ANewVersionReplacesTheCachedFileWhole) {
    NetworkFileModel songs = Named("songs.json");
    ASSERT_TRUE(songs.SaveToCache(Bytes("first version")).Ok());
    // The second content is shorter on purpose of the check: written over the first without
    // cutting it, the file would read 2ndst version.
    ASSERT_TRUE(songs.SaveToCache(Bytes("2nd")).Ok());
    EXPECT_EQ(ReadFile(songs.BuildPathToCacheFile(false)), "2nd");
    // Also shows that replacing the file leaves no temporary file beside it.
    EXPECT_EQ(FilesOnDisk(), std::vector<std::string>{"files/songs.json"});
}

TEST_F(NetworkFileModelTest, AnInterruptedDownloadLeavesNoCachedFile) {
    const std::string body(100000, 'b');
    server.Handle("/songs.json", [&body](const pbtest::ReceivedRequest&, pbtest::Reply& r) {
        r.body = body;
        // Each attempt breaks off after 30000 of the 100000 bytes, so the command has received
        // data that it must not hand on as a file.
        r.breakAfter = 30000;
    });
    auto& settings = world.GetService<engine::StoredSettings>();
    NetworkFileModel songs = Named("songs.json");
    int errors = 0;
    songs.request = std::make_shared<app::FileRequestModel>(
        server.Url("/songs.json"),
        [&](app::FileRequestModel& r) {
            // A failed assertion returns from this handler, so the version is stored only after
            // the file has been saved. In the opposite order a failed save would leave a missing
            // file marked as up to date.
            ASSERT_TRUE(songs.SaveToCache(r.rawFile).Ok());
            songs.SaveFileVersion(settings);
        },
        nullptr, nullptr, app::NetworkHeaders{}, [&](const std::string&) { ++errors; });
    // Bound once and fired twice, because the second download below goes through the same binding.
    commands.Bind("LoadFile").To<app::NetworkLoadFileCommand>();
    commands.ReactTo({"LoadFile", songs.request});
    ASSERT_TRUE(StepUntil([&] { return errors > 0; }));
    EXPECT_EQ(server.ReceivedCount(), 5u);
    EXPECT_FALSE(songs.IsFileExistsInCache());
    EXPECT_TRUE(FilesOnDisk().empty()) << "no part-file is left behind either";
    EXPECT_TRUE(songs.IsOutOfDateVersion(settings));

    // The same file, whole this time.
    server.Handle("/songs.json",
                  [&body](const pbtest::ReceivedRequest&, pbtest::Reply& r) { r.body = body; });
    // The same record is used again after its failure, so neither the earlier error nor the five
    // spent attempts may carry over.
    commands.ReactTo({"LoadFile", songs.request});
    // The handler stores the version right after the file, in the same call, so both can be
    // checked once the file exists.
    ASSERT_TRUE(StepUntil([&] { return songs.IsFileExistsInCache(); }));
    EXPECT_EQ(ReadFile(songs.BuildPathToCacheFile(false)), body);
    EXPECT_FALSE(songs.IsOutOfDateVersion(settings));
}

} // namespace
