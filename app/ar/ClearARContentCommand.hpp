#pragma once
// Removes every page scene: the "ARContent" object at once, then whatever else sits under the
// targets (through E_ClearEasyARTargets), and lets go of resources nobody holds any more.
#include "app/core/BaseCommand.hpp"

namespace app {

class ClearARContentCommand : public BaseCommand {
  public:
    void Execute() override { Clear(); }
    void Clear();
};

// Rebuilds the scene of the last found page while that page is still tracked.
class EasyARRestartARContentCommand : public BaseCommand {
  public:
    void Execute() override;
};

// Switches the camera torch on (true) or off (false) as its event's payload says.
class SetFlashModeCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
