/*
 * Turns a click on the finish button into the animator's "Close" trigger. Start finds the animator
 * and connects the button, and TaskOnClick can also be called by its registered name.
 */
#include "app/page_behaviours/FinishButtonTrigger.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void page_behaviours::RegisterFinishButtonTrigger() {
    engine::TypeRegistry::Register<FinishButtonTrigger>("FinishButtonTrigger")
        .Field("finishButton", &FinishButtonTrigger::finishButton)
        .Method("TaskOnClick", &FinishButtonTrigger::TaskOnClick);
}

void FinishButtonTrigger::Start() {
    animaor = GetComponent<engine::Animator>();
    if (engine::Button* button = finishButton.Get()) {
        click_ = button->onClick.Connect<&FinishButtonTrigger::TaskOnClick>(this);
    }
}

void FinishButtonTrigger::TaskOnClick() {
    engine::Animator* a = animaor.Get();
    // The button is required even for a call by name; without it the error is logged and nothing
    // closes.
    if (a && finishButton) {
        a->SetTrigger("Close");
    } else {
        engine::PlatformLog::Error("animator or button == null");
    }
}

} // namespace app
