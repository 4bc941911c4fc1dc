#include "app/core/MainContextInput.hpp"

#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/World.hpp"

namespace app {

MainContextInput::MainContextInput(MainContextView& view)
    : MainContextRoot(view), input_(&World().GetService<engine::Input>()) {}

MainContextInput::~MainContextInput() = default;

void MainContextInput::Start() {
    MainContextRoot::Start();
    if (gestureReset) {
        gestureReset(*this);
    }
    if (!GetDispatcher()) {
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
    if (gestureUpdate) {
        gestureUpdate(*this);
    }
}

} // namespace app
