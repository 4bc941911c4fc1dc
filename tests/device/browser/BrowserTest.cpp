/*
 * Checks which links may leave the program and how they are handed over. Browser first maps an
 * address to the link to open, or to an error, and then passes a good link to the world's
 * UrlOpener service, which keeps a list of what it opened. A plain HeadlessWorld has an opener
 * that only records; the last test puts a DesktopUrlOpener in its place, which starts the program
 * named in the config.
 */
#include "device/browser/Browser.hpp"

#include "device/browser/UrlOpener.hpp"
#include "engine/platform/Config.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using device::Browser;
using device::DesktopUrlOpener;

TEST(BrowserTest, OnlyWebAndStoreLinksGoOut) {
    struct Case {
        const char* url;
        const char* store;
        const char* expected; // null: refused
    };
    const Case cases[] = {
        {"https://example.com/privacy", "", "https://example.com/privacy"},
        {"HTTP://example.com", "", "HTTP://example.com"},
        {"https://example.com/?q=';touch${IFS}x;'", "", "https://example.com/?q=';touch${IFS}x;'"},
        {"market://details?id=com.example.book", "https://store.example/",
         "https://store.example/details?id=com.example.book"},
        {"market://details?id=com.example.book", "", nullptr},
        {"market://details?id=x", "market://", nullptr},
        {"market://details?id=x", "file:///etc/", nullptr},
        {"file:///etc/passwd", "", nullptr},
        {"javascript:alert(1)", "", nullptr},
        {"intent://x", "", nullptr},
        {"-https://example.com", "", nullptr},
        {"https://", "", nullptr},
        {"https:///path", "", nullptr},
        {"https://exa mple.com", "", nullptr},
        {"https://example.com/\n--new-window", "", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        auto link = Browser::MapLink(c.url, c.store);
        if (c.expected) {
            ASSERT_TRUE(link) << c.url << ": " << link.ErrorText();
            EXPECT_EQ(link.Value(), c.expected);
        } else {
            EXPECT_FALSE(link) << c.url;
        }
    }
}

TEST(BrowserTest, AWorldGivenNoOpenerRecordsInsteadOfLaunching) {
    pbtest::HeadlessWorld headless;
    ASSERT_TRUE(headless.world.GetService<engine::Config>().Set(std::string(Browser::StoreSetting) +
                                                                "=https://store.example/"));
    // An opener that would fail loudly if it were ever started.
    ASSERT_TRUE(headless.world.GetService<engine::Config>().Set(
        std::string(DesktopUrlOpener::OpenerSetting) + "=/nonexistent/opener"));
    auto& browser = headless.world.GetService<Browser>();
    EXPECT_TRUE(browser.OpenURL("https://example.com/a?token=1"));
    EXPECT_TRUE(browser.OpenURL("market://details?id=x"));
    EXPECT_FALSE(browser.OpenURL("ftp://example.com"));
    // The market link is recorded in its mapped form, and the refused ftp link is missing.
    EXPECT_EQ(headless.world.GetService<device::UrlOpener>().Opened(),
              (std::vector<std::string>{"https://example.com/a?token=1",
                                        "https://store.example/details?id=x"}));
    // The log shows the address without its query, so the loop below must not find the token in
    // any line.
    EXPECT_TRUE(headless.log.Contains("browser: opened https://example.com/a"));
    EXPECT_EQ(headless.log.Count("browser: refused a link that is not http, https or market"), 1);
    for (const std::string& line : headless.log.Texts()) {
        EXPECT_EQ(line.find("token=1"), std::string::npos) << line;
    }
}

// The opener gets the link as one argument, untouched by any shell.
TEST(BrowserTest, OpenerGetsTheLinkAsOneArgument) {
    pbtest::TempFolder dir;
    // The script writes its argument count and first argument to a file beside itself, so a link
    // split in two would change the leading 1. The stream is a temporary and closes at the end of
    // this statement, before the script is run.
    std::ofstream(dir / "opener") << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out\"\n";
    std::filesystem::permissions(dir / "opener", std::filesystem::perms(0700));

    pbtest::HeadlessWorld headless;
    auto& config = headless.world.GetService<engine::Config>();
    ASSERT_TRUE(
        config.Set(std::string(DesktopUrlOpener::OpenerSetting) + "=" + (dir / "opener").string()));
    auto desktop = std::make_unique<DesktopUrlOpener>(headless.world);
    // The reference is taken before the pointer is moved into the world, which then owns the
    // opener and keeps it alive.
    DesktopUrlOpener& opener = *desktop;
    headless.world.SetService<device::UrlOpener>(std::move(desktop));
    auto& browser = headless.world.GetService<Browser>();
    const std::string url = "https://example.com/?q=';touch${IFS}pwned;'&a=$(id)`id`";
    ASSERT_TRUE(browser.OpenURL(url));
    // The opener runs as a process of its own, so its output can only be read once it has
    // finished.
    opener.WaitForOpeners();
    std::stringstream out;
    out << std::ifstream(dir / "opener.out").rdbuf();
    EXPECT_EQ(out.str(), "1|" + url);

    ASSERT_TRUE(config.Set(std::string(DesktopUrlOpener::OpenerSetting) + "=" +
                           (dir / "missing").string()));
    EXPECT_FALSE(browser.OpenURL("https://example.com"));
    // A link whose opener could not be started is not recorded as opened.
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{url});
    EXPECT_TRUE(headless.log.Contains("browser: cannot start " + (dir / "missing").string() +
                                      ": No such file or directory"));
}

} // namespace
