#pragma once
// The commands of the start-up sequence and the screen orientation bindings.
#include "app/core/BaseCommand.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/routine/Routine.hpp"

namespace app {

// Keeps the screen awake and raises E_NormalStart (or E_DebugStart).
class AppLoadCommand : public BaseCommand {
  public:
    void Execute() override;
    static inline bool isNormalStart = true;
};

// Asks for an orientation and finishes once the screen reports it (checked in the same step,
// then once per frame).
class ScreenOrientationCommand : public BaseCommand {
  public:
    void Execute() override;

  protected:
    explicit ScreenOrientationCommand(engine::ScreenOrientation wanted) : wanted_(wanted) {}

  private:
    engine::Routine WaitForOrientation(engine::Screen& screen);
    engine::ScreenOrientation wanted_;
};

class ScreenOrientationPortraitCommand : public ScreenOrientationCommand {
  public:
    ScreenOrientationPortraitCommand()
        : ScreenOrientationCommand(engine::ScreenOrientation::Portrait) {}
};

class ScreenOrientationLandscapeCommand : public ScreenOrientationCommand {
  public:
    ScreenOrientationLandscapeCommand()
        : ScreenOrientationCommand(engine::ScreenOrientation::LandscapeLeft) {}
};

class ScreenOrientationAutoCommand : public BaseCommand {
  public:
    void Execute() override;
};

// Waits exactly one frame.
class RetainFewSecondsCommand : public BaseCommand {
  public:
    void Execute() override;

  private:
    engine::Routine WaitOneFrame();
};

// Asks for the camera permission once per frame until it is granted.
class PermissionRequestComman : public BaseCommand {
  public:
    static constexpr const char* CameraPermission = "android.permission.CAMERA";
    void Execute() override;

  private:
    engine::Routine RequestPermission();
};

class EmptyCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
