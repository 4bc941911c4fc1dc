#pragma once
// The screen the application draws on: its size in pixels (set by the window or the headless
// runner), the orientation asked for and the one the device is in, and the sleep timeout.
// A world service: world.GetService<engine::Screen>().
#include "engine/scene/World.hpp"

namespace engine {

enum class ScreenOrientation { Portrait, LandscapeLeft, AutoRotation };

class Screen : public Service, public System {
  public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    explicit Screen(World& world);
    ~Screen() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);

    // The orientation asked for. On the desktop the current orientation takes it at the start
    // of the next frame; asking for automatic rotation leaves the current one as it is.
    ScreenOrientation Orientation() const { return requested_; }
    void SetOrientation(ScreenOrientation orientation) { requested_ = orientation; }
    ScreenOrientation CurrentOrientation() const { return current_; }
    // What the device reports (tests, a rotating device).
    void SetCurrentOrientation(ScreenOrientation orientation) { current_ = orientation; }
    // Off: the current orientation changes only through SetCurrentOrientation (a device that
    // refuses to turn).
    void SetFollowsRequest(bool follows) { followsRequest_ = follows; }

    // Seconds of inactivity before the screen dims, or NeverSleep / SystemSetting.
    int SleepTimeout() const { return sleepTimeout_; }
    void SetSleepTimeout(int timeout) { sleepTimeout_ = timeout; }

    void RunPhase(FramePhase phase) override;

  private:
    World& world_;
    int width_ = 720;
    int height_ = 1280;
    ScreenOrientation requested_ = ScreenOrientation::Portrait;
    ScreenOrientation current_ = ScreenOrientation::Portrait;
    bool followsRequest_ = true;
    int sleepTimeout_ = SystemSetting;
};

} // namespace engine
