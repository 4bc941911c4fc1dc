/*
 * Follows a share from opening the sheet, through a choice, to the program that gets started. The
 * world's own sheet is judged by the launches it notes, while DesktopShareSheet starts real
 * programs, here small scripts that write down their arguments and input. Settings named "share."
 * plus the choice point it at those scripts or at paths that don't exist. The last tests drive the
 * same choices through the panel's buttons, where the panel itself appears and goes with a stepped
 * frame.
 */
#include "device/share/ShareSheet.hpp"

#include "device/share/ShareSheetPanel.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/ReadFile.hpp"
#include "tests/support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using device::ShareAction;

const std::string Photo = "/home/u/Pictures/picturebook/MyPictureBook_2024-05-01_15-04-07.png";
// Everything a shell would act on.
const std::string Tricky = R"(Grandma's "best" photo; $(touch pwned) `id` & | > x)";

// A program that writes each of its arguments, then its standard input, to `out`.
fs::path RecordingProgram(const pbtest::TempFolder& folder, const fs::path& out) {
    // The script empties `out` with its first redirection and appends its input with the second.
    // The path is put between single quotes, so it must not contain one itself.
    fs::path program = folder / "record-args";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << out.string() << "'\ncat >> '" << out.string() << "'\n";
    // A newly written file is not executable, and the sheet could not start it.
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

class ShareSheetTest : public pbtest::WorldTest {
  protected:
    engine::Config& config = world.GetService<engine::Config>();
};

TEST_F(ShareSheetTest, EachChoiceStartsItsProgramWithTheFileAndTextAsArguments) {
    struct Case {
        ShareAction action;
        std::string text;
        std::vector<std::string> argv;
        std::string input;
    };
    const std::string folder = fs::path(Photo).parent_path().string();
    // An empty text leaves out --body altogether, the viewer and file manager get no text at all,
    // and the clipboard program gets the picture on its standard input, noted here by its path.
    const Case cases[] = {
        {ShareAction::Email, Tricky, {"xdg-email", "--attach", Photo, "--body", Tricky}, ""},
        {ShareAction::Email, "", {"xdg-email", "--attach", Photo}, ""},
        {ShareAction::Viewer, Tricky, {"xdg-open", Photo}, ""},
        {ShareAction::FileManager, "", {"xdg-open", folder}, ""},
        {ShareAction::Clipboard, "", {"wl-copy", "--type", "image/png"}, Photo},
    };
    device::ShareSheet& sheet = world.GetService<device::ShareSheet>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.front() + " " + c.text);
        sheet.Open({{Photo}, c.text});
        ASSERT_TRUE(sheet.Choose(c.action).Ok()) << sheet.Message();
        ASSERT_FALSE(sheet.Launches().empty());
        EXPECT_EQ(sheet.Launches().back().argv, c.argv);
        EXPECT_EQ(sheet.Launches().back().input, c.input);
        EXPECT_FALSE(sheet.IsOpen()) << "a choice closes the sheet";
    }
    // Requests counts openings, so the refused choice below adds neither a request nor a launch.
    EXPECT_EQ(sheet.Requests().size(), std::size(cases));
    EXPECT_FALSE(sheet.Choose(ShareAction::Email).Ok()) << "nothing is open";
    EXPECT_EQ(sheet.Launches().size(), std::size(cases));
}

// A real start: the text reaches the program as one argument, literally, and no shell ran it.
TEST_F(ShareSheetTest, TheDesktopStartsTheProgramWithoutAShell) {
    pbtest::TempFolder folder;
    fs::path out = folder / "args.txt";
    ASSERT_TRUE(config.Set("share.email=" + RecordingProgram(folder, out).string()).Ok());
    device::DesktopShareSheet sheet(world);
    const std::string photo = (folder / "a photo; rm -rf ~.png").string();
    std::ofstream(photo) << "PNG";
    sheet.Open({{photo}, Tricky});
    fs::path before = fs::current_path();
    // A shell acting on the text would run "touch pwned" in the current folder; moving here makes
    // that file appear where the last check looks for it.
    fs::current_path(folder.Path());
    engine::Status chosen = sheet.Choose(ShareAction::Email);
    // The program runs on its own, so its output is complete only after this wait.
    sheet.WaitForPrograms();
    // Restored before the assertion, which leaves the test on failure and would strand later tests
    // in a deleted folder.
    fs::current_path(before);
    ASSERT_TRUE(chosen.Ok()) << chosen.ErrorText();
    EXPECT_EQ(pbtest::ReadFile(out), "--attach\n" + photo + "\n--body\n" + Tricky + "\n");
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST_F(ShareSheetTest, TheClipboardProgramReadsThePictureOnItsInput) {
    pbtest::TempFolder folder;
    fs::path out = folder / "args.txt";
    ASSERT_TRUE(config.Set("share.clipboard=" + RecordingProgram(folder, out).string()).Ok());
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Copied because setenv may invalidate the pointer that getenv returned; after this, `wayland`
    // is used just to tell set from unset.
    std::string saved = wayland ? wayland : "";
    // The expected arguments are those of wl-copy, so the test must not depend on the session it
    // runs in.
    setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    device::DesktopShareSheet sheet(world);
    const std::string photo = (folder / "p.png").string();
    std::ofstream(photo) << "PICTURE";
    sheet.Open({{photo}, ""});
    engine::Status chosen = sheet.Choose(ShareAction::Clipboard);
    sheet.WaitForPrograms();
    wayland ? setenv("WAYLAND_DISPLAY", saved.c_str(), 1) : unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(chosen.Ok()) << chosen.ErrorText();
    // No newline follows PICTURE, because cat passes the input on byte for byte.
    EXPECT_EQ(pbtest::ReadFile(out), "--type\nimage/png\nPICTURE");
}

TEST_F(ShareSheetTest, AMissingProgramIsSaidPlainlyAndTheSheetStaysOpen) {
    ASSERT_TRUE(config.Set("share.email=/no/such/mailer").Ok());
    device::DesktopShareSheet sheet(world);
    sheet.Open({{Photo}, "hi"});
    engine::Status chosen = sheet.Choose(ShareAction::Email);
    EXPECT_FALSE(chosen.Ok());
    // The photo's path was never created here either, yet the message is about the program: that
    // is looked for first.
    EXPECT_EQ(sheet.Message(), "This computer has no e-mail program to send the photo with.");
    EXPECT_TRUE(sheet.IsOpen());
    EXPECT_TRUE(sheet.Launches().empty());
}

TEST_F(ShareSheetTest, AFileThatIsNotThereIsSaidPlainly) {
    pbtest::TempFolder folder;
    // The program can be started, so the absent file is the one thing left to fail.
    ASSERT_TRUE(config.Set("share.viewer=" + RecordingProgram(folder, folder / "x").string()).Ok());
    device::DesktopShareSheet sheet(world);
    // An empty path and a path to a vanished file get the same message.
    for (const std::string& file : {std::string(), (folder / "gone.png").string()}) {
        sheet.Open({{file}, ""});
        EXPECT_FALSE(sheet.Choose(ShareAction::Viewer).Ok());
        EXPECT_EQ(sheet.Message(), "The photo is not there yet. Take a photo first!");
    }
    EXPECT_TRUE(sheet.Launches().empty());
}

TEST_F(ShareSheetTest, ProgramsAreFoundOnThePath) {
    pbtest::TempFolder folder;
    fs::path program = RecordingProgram(folder, folder / "x");
    fs::path plain = folder / "not-runnable";
    std::ofstream(plain) << "x";
    EXPECT_TRUE(device::CanStart("sh"));
    EXPECT_TRUE(device::CanStart(program.string()));
    EXPECT_FALSE(device::CanStart(plain.string()));
    // A folder usually carries the execute bit too, so that bit alone must not count as a program.
    EXPECT_FALSE(device::CanStart(folder.Path().string()));
    EXPECT_FALSE(device::CanStart("no-such-program-anywhere"));
    EXPECT_FALSE(device::CanStart(""));
}

// The sheet shows the application's look: its buttons choose, a failure shows its message.
TEST_F(ShareSheetTest, ThePanelShowsTheFileAndItsButtonsChoose) {
    device::ShareSheet& sheet = world.GetService<device::ShareSheet>();
    sheet.Open({{Photo}, "hello"});
    // The panel is built during a frame, not by Open.
    Step();
    engine::SceneObject* panel = sheet.Panel();
    ASSERT_NE(panel, nullptr) << "the template " << device::ShareSheet::PanelTemplate;
    auto* look = panel->GetComponent<device::ShareSheetPanel>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->fileName->text, "MyPictureBook_2024-05-01_15-04-07.png");
    EXPECT_FALSE(look->message->Object().ActiveSelf());

    look->emailButton->Press();
    ASSERT_EQ(sheet.Launches().size(), 1u);
    EXPECT_EQ(sheet.Launches()[0].action, ShareAction::Email);
    // The choice has already closed the sheet; its panel leaves the scene with this frame.
    Step();
    EXPECT_EQ(sheet.Panel(), nullptr);
    EXPECT_EQ(world.Find("UIShareSheet"), nullptr);
}

TEST_F(ShareSheetTest, ThePanelSaysWhatIsMissingAndCloses) {
    ASSERT_TRUE(config.Set("share.viewer=/no/such/viewer").Ok());
    // Replaces the world's sheet with the one that really looks for programs. The reference is
    // fetched afterwards, since an earlier one would refer to the replaced sheet.
    world.SetService<device::ShareSheet>(std::make_unique<device::DesktopShareSheet>(world));
    device::ShareSheet& sheet = world.GetService<device::ShareSheet>();
    sheet.Open({{Photo}, ""});
    Step();
    ASSERT_NE(sheet.Panel(), nullptr);
    auto* look = sheet.Panel()->GetComponent<device::ShareSheetPanel>();
    look->viewerButton->Press();
    EXPECT_TRUE(sheet.IsOpen());
    // The message shows as soon as the button is pressed, without another frame.
    EXPECT_TRUE(look->message->Object().ActiveSelf());
    EXPECT_EQ(look->message->text, "This computer has no program to open the photo with.");
    look->closeButton->Press();
    EXPECT_FALSE(sheet.IsOpen());
    Step();
    EXPECT_EQ(world.Find("UIShareSheet"), nullptr);
}

} // namespace
