#pragma once
// A state behaviour that records, in the bool parameter "GoodJobAnimEnd", that its state was left.
#include "engine/anim/StateMachineBehaviour.hpp"

namespace app {

class GoodJobAnim : public engine::StateMachineBehaviour {
  public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

} // namespace app
