/*
 * Turns taps on scene colliders into animator triggers, and sends "End" after a spell without
 * hits. Update reads the pointer before running the countdowns, so a hit renews the time before
 * this frame's share is taken off. ReadTouch decides what is a tap and OnClick finds its target.
 * `_colliders` and `_states` are parallel lists matched by index.
 */
#include "app/page_behaviours/HitToAnimator.hpp"

#include "app/core/Log.hpp"
#include "app/page_behaviours/PrimaryPointer.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/EventSystem.hpp"

#include <string>

namespace app {
namespace {

constexpr float TapSlop = 10;      // pixels a tap may travel and still hit
constexpr float RayLength = 10000; // scene units

} // namespace

void page_behaviours::RegisterHitToAnimator() {
    engine::TypeRegistry::Register<HitToAnimator>("HitToAnimator")
        .Field("animator", &HitToAnimator::animator)
        .Field("_colliders", &HitToAnimator::_colliders)
        .Field("_states", &HitToAnimator::_states)
        .Field("AutoFinishDalay", &HitToAnimator::AutoFinishDalay)
        .Field("AutoFinish", &HitToAnimator::AutoFinish)
        .Field("introLength", &HitToAnimator::introLength);
}

void HitToAnimator::Start() {
    // The countdown starts from the delay, replacing whatever value the AutoFinish field was
    // given.
    AutoFinish = AutoFinishDalay;
}

void HitToAnimator::ReadTouch() {
    const engine::Input& input = GetWorld().GetService<engine::Input>();
    // NOTE: one finger only; with no finger on the screen the mouse stands in for one.
    if (input.TouchCount() > 1) {
        return;
    }
    const PointerSample pointer = PrimaryPointer(input);
    if (pointer.down) {
        _beginTouchPosition = pointer.position;
    } else if (pointer.held) {
        _prevFrameTouchPosition = pointer.position;
    }
    // Tested apart from the press, so a press and release reported in one sample still count as a
    // tap.
    if (pointer.up) {
        _endTouchPosition = pointer.position;
        // Only the straight distance from press to release counts, not the path. Moving by (3, 4)
        // is 5 pixels and hits; moving by (6, 8) is exactly 10 and does not.
        if (engine::Vec2::Distance(_endTouchPosition, _beginTouchPosition) < TapSlop) {
            OnClick(_endTouchPosition);
        }
    }
}

void HitToAnimator::Update() {
    ReadTouch();
    const float dt = GetWorld().GetTime().deltaTime;
    introLength -= dt;
    // The finish countdown waits for the intro: introLength 2 and a delay of 5 bring "End" after
    // about 7 s without hits.
    if (introLength < 0) {
        AutoFinish -= dt;
    }
    // NOTE: once per countdown: a trigger set again every frame would stay set after the ending
    // took it and fire the next transition that waits for "End".
    if (AutoFinish < 0 && !ended_) {
        ended_ = true;
        if (engine::Animator* a = animator.Get()) {
            a->SetTrigger("End");
        }
    }
}

void HitToAnimator::OnClick(engine::Vec2 position) {
    engine::World& world = GetWorld();
    // UI under the pointer takes the tap, so colliders behind it do not react.
    if (world.GetService<engine::EventSystem>().IsPointerOverUI(position)) {
        return;
    }
    engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) {
        Log::Error("Camera.main == NULL");
        return;
    }
    engine::RaycastHit hit;
    if (!world.GetService<engine::Physics>().Raycast(camera->ScreenPointToRay(position), hit,
                                                     RayLength)) {
        return;
    }
    // The first entry equal to the hit collider decides. A collider outside the list triggers
    // nothing and does not renew the countdown.
    for (size_t k = 0; k < _colliders.size(); ++k) {
        if (_colliders[k].Get() != hit.collider) {
            continue;
        }
        if (k >= _states.size()) {
            Log::Error("HitToAnimator _states has no entry for collider " + std::to_string(k));
            return;
        }
        if (engine::Animator* a = animator.Get()) {
            a->SetTrigger(_states[k]);
        }
        // A hit restarts the full delay and allows "End" to be sent again, even if it was already
        // sent. A collider without a state returns above and changes neither.
        AutoFinish = AutoFinishDalay;
        ended_ = false;
        return;
    }
}

} // namespace app
