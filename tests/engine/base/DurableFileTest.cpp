#include "engine/base/DurableFile.hpp"

#include "tests/support/ReadFile.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

using pbtest::FilesIn;

// A write cut short (here by a file size limit, which binds root too) leaves neither a part of
// the new file nor a change to the old one.
TEST(DurableFileTest, AWriteCutShortLeavesTheOldFileAndNoPart) {
    pbtest::TempFolder folder;
    fs::path file = folder / "photo.png";
    std::ofstream(file) << "old";
    std::vector<uint8_t> big(64 * 1024, 9);

    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    engine::Status s = engine::WriteFileDurably(file, big);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);

    EXPECT_FALSE(s.Ok());
    EXPECT_NE(s.ErrorText().find("photo.png"), std::string::npos) << s.ErrorText();
    EXPECT_EQ(pbtest::ReadFile(file), "old");
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<fs::path>{"photo.png"});

    ASSERT_TRUE(engine::WriteFileDurably(file, big).Ok());
    EXPECT_EQ(fs::file_size(file), big.size());
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<fs::path>{"photo.png"});
}

} // namespace
