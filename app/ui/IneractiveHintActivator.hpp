#pragma once
// A state behaviour for AR pages: while its animation state runs, the interactive hint screen
// "UICanvasInteractiveHint" is up (one at most); leaving the state removes it.
#include "engine/anim/StateMachineBehaviour.hpp"

namespace app {

class IneractiveHintActivator : public engine::StateMachineBehaviour {
  public:
    static constexpr const char* ObjectName = "UICanvasInteractiveHint";

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

} // namespace app
