#pragma once
// Showing and removing the parent gate "UICanvasParentGate". The show command hands the gate
// what to raise once it is passed: the event's data, or the settings by default.
#include "app/core/BaseCommand.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Canvas.hpp"

namespace app {

class UICanvasParentGateShowCommand : public BaseCommand {
  public:
    static inline engine::Ref<engine::Canvas> canvas;
    void Execute() override;
};

class UICanvasParentGateHideCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
