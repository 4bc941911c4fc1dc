// The real window under a virtual X server: a click sent through the X server (xdotool) reaches
// a button's listener. Skipped, saying why, where the X server cannot start.
#include "engine/platform/Screen.hpp"
#include "engine/render/AppRunner.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace engine;

// A virtual X server on a free display, started and stopped by the test.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) {
            return;
        }
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "800x1000x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv),
                             environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        // NOTE: the server writes its display number once it accepts clients; the read waits.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(WindowUnderXvfb, AClickThroughTheXServerRunsTheButtonsListener) {
    if (access("/usr/bin/xdotool", X_OK) != 0) {
        GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    }
    VirtualDisplay display;
    if (display.Name().empty()) {
        GTEST_SKIP() << "Xvfb cannot start here, so the window cannot be shown";
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    pbtest::HeadlessWorld headless;
    World& world = headless.world;
    SceneObject* canvasObject = world.CreateObject("UICanvasTest");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    SceneObject* buttonObject = world.CreateObject("Button", canvasObject);
    buttonObject->AddComponent<RectTransform>()->sizeDelta = {200, 100};
    buttonObject->AddComponent<Image>()->color = {0.2f, 0.5f, 0.9f, 1};
    auto* button = buttonObject->AddComponent<Button>();
    int clicks = 0;
    Connection counting = button->onClick.Connect([&] { ++clicks; });

    unsigned long windowId = 0;
    pid_t xdotool = -1;
    bool xdotoolDone = false;
    int framesSinceDone = 0;
    RunOptions run;
    run.fixedStep = true;
    run.onWindow = [&](unsigned long id) { windowId = id; };
    run.afterFrame = [&](World& w) {
        if (clicks > 0) {
            return false;
        }
        if (w.GetTime().frameCount == 10 && windowId != 0) {
            // The window's centre, in window points.
            std::string id = std::to_string(windowId);
            const char* argv[] = {"xdotool", "mousemove", "--window", id.c_str(), "270",
                                  "480",     "click",     "1",        nullptr};
            if (posix_spawn(&xdotool, "/usr/bin/xdotool", nullptr, nullptr,
                            const_cast<char**>(argv), environ) != 0) {
                xdotool = -1;
                return false;
            }
        }
        if (xdotool > 0 && !xdotoolDone) {
            xdotoolDone = waitpid(xdotool, nullptr, WNOHANG) == xdotool;
        }
        // NOTE: once xdotool has exited its events are queued at the server; a few hundred
        // frames of pumping deliver them.
        return !xdotoolDone || ++framesSinceDone < 300;
    };
    {
#if defined(__SANITIZE_ADDRESS__)
        // NOTE: SDL loads and unloads the X11 client libraries itself, so their one-time
        // allocations cannot be named in a suppression; the same paths of ours run headless
        // with leak checking on.
        __lsan::ScopedDisabler x11Allocations;
#endif
        ASSERT_EQ(RunLoop(world, run), EXIT_SUCCESS);
    }
    if (xdotool > 0 && !xdotoolDone) {
        waitpid(xdotool, nullptr, 0);
    }
    ASSERT_NE(windowId, 0u) << "the window did not open on " << display.Name();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(world.GetService<Screen>().Width(), 540);
    EXPECT_EQ(world.GetService<Screen>().Height(), 960);
}

} // namespace
