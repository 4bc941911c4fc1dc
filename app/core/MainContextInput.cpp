/*
 * Drives input for the context once per frame: it raises the back event on Escape, then lets the
 * gesture recogniser run and mirrors its two finger ids into public fields. The recogniser needs
 * the bus and is made in Start, so Update checks for it.
 */
#include "app/core/MainContextInput.hpp"

#include "app/core/DeviceTools.hpp"
#include "app/core/GestureRecognizer.hpp"
#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/World.hpp"

namespace app {

MainContextInput::MainContextInput(MainContextView& view)
    : MainContextRoot(view), input_(&World().GetService<engine::Input>()) {}

// Defined here because destroying the unique_ptr needs the complete GestureRecognizer type, which
// the header only declares.
MainContextInput::~MainContextInput() = default;

void MainContextInput::Start() {
    // The base call dispatches the context start event before it returns, so listeners of that
    // event still see Gestures() as null.
    MainContextRoot::Start();
    // The histories are static and outlive a context, so a new one clears what an earlier one
    // left.
    GestureRecognizer::touchClear1 = {};
    GestureRecognizer::touchClear2 = {};
    if (EventDispatcher* dispatcher = GetDispatcher()) {
        gestures_ = std::make_unique<GestureRecognizer>(World(), *dispatcher);
    } else {
        Log::Error("dispatcher == NULL E_ResetMainContextInput ERROR");
    }
}

void MainContextInput::Update() {
    EventDispatcher* dispatcher = GetDispatcher();
    if (!dispatcher) {
        Log::Error("Update ERROR!!! dispatcher == null");
        return;
    }
    if (input_->GetKeyDown(engine::KeyCode::Escape)) {
        Log::Write("Escape Key EVENT", {"b", "size=14", "color=red"});
        dispatcher->Dispatch(EventGlobal::E_AppBackButton);
    }
    if (gestures_) {
        gestures_->UpdateMainContextInput();
        touchOneFingerID = gestures_->touchOneFingerID;
        touchTwoFingerID = gestures_->touchTwoFingerID;
    }
}

} // namespace app
