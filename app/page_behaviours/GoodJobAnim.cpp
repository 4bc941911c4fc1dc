/*
 * Sets the "GoodJobAnimEnd" flag on leaving the state; nothing here sets it back to false.
 */
#include "app/page_behaviours/GoodJobAnim.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/anim/Animator.hpp"

namespace app {

void page_behaviours::RegisterGoodJobAnim() {
    engine::StateMachineBehaviour::Register<GoodJobAnim>("GoodJobAnim");
}

void GoodJobAnim::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    animator.SetBool("GoodJobAnimEnd", true);
}

} // namespace app
