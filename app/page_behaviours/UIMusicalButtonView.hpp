#pragma once
// One sound button of a musical-toy page: each press makes the device vibrate and plays one of
// its sound keys, picked at random, through the sound manager.
#include "engine/base/Signal.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Button.hpp"

#include <string>
#include <vector>

namespace app {

class UIMusicalButtonView : public engine::Component {
  public:
    std::vector<std::string> musicNames;

    engine::Button* button() const { return button_.Get(); }
    void button(engine::Button* value) { button_ = value; }

    void PlayRandomMusic();

  protected:
    void Start() override;

  private:
    engine::Ref<engine::Button> button_;
    engine::Connection clicked_;
};

} // namespace app
