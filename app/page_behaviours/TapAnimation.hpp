#pragma once
// A page's main character that plays the next animation of a fixed list on every tap, once the
// page's introduction has ended ("EndIntro") and only while the character is idle; an entry may
// show a short effect with its animation.
#include "app/core/EventKey.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <string>
#include <vector>

namespace app {

struct AnimData {
    engine::Ref<engine::SceneObject> VFX;
    float VFXTime = 1;
    std::string TriggerName;
};

class TapAnimation : public engine::Component {
  public:
    engine::Ref<engine::Animator> _mainAnimator;
    std::vector<AnimData> _data;
    bool _isGame = false;
    int _index = -1;

    void OnEndIntro();
    void OnTap();

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine PlayVFX(engine::Ref<engine::SceneObject> vfx, float time);

    EventKey endIntro_{"EndIntro"};
    bool listening_ = false;
};

} // namespace app
