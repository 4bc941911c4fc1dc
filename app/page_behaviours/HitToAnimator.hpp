#pragma once
// Tapping one of several objects of a page scene plays that object's animation (trigger k for
// collider k); after a time without a hit the page's ending ("End") is triggered. The first
// `introLength` seconds do not count as idle time.
#include "engine/anim/Animator.hpp"
#include "engine/base/Math.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <string>
#include <vector>

namespace app {

class HitToAnimator : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;
    std::vector<engine::Ref<engine::Collider>> _colliders;
    std::vector<std::string> _states = {"Missing", "Pig", "Ship", "Owl", "Frog", "Walf"};
    float AutoFinishDalay = 30;
    float AutoFinish = 30;
    float introLength = 30;
    engine::Vec2 _beginTouchPosition{};
    engine::Vec2 _prevFrameTouchPosition{};
    engine::Vec2 _endTouchPosition{};

    // The hit test of a finished tap at a screen point.
    void OnClick(engine::Vec2 position);

  protected:
    void Start() override;
    void Update() override;

  private:
    void ReadTouch();

    bool ended_ = false; // "End" was set for the countdown that ran out
};

} // namespace app
