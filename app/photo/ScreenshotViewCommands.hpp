#pragma once
// The commands that make and remove the scene object carrying the screenshot view: the last of
// the start-up sequence makes it (so only after the camera permission), the HUD's hide sequence
// removes it.
#include "app/core/BaseCommand.hpp"

namespace app {

// Makes "ScreenShotView" from "Prefabs/ScreenShotView" unless one exists.
class AddScreenshotViewCommand : public BaseCommand {
  public:
    static constexpr const char* TemplatePath = "Prefabs/ScreenShotView";
    void Execute() override;
};

class RemoveScreenshotViewCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
