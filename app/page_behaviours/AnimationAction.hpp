#pragma once
// A component whose operation is called by a clip's animation events: AnimationAct("E_...")
// dispatches the EventGlobal value of that name through MainContextView's bus.
#include "engine/scene/Component.hpp"

#include <string>

namespace app {

class AnimationAction : public engine::Component {
  public:
    void AnimationAct(std::string event);
};

} // namespace app
