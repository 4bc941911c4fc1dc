#pragma once
// The 3, 2, 1 countdown before a song's singing starts; it starts again each time it is enabled.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Text.hpp"

namespace app {

class TimerKaraoke : public engine::Component {
  public:
    engine::Ref<engine::Text> counter;
    engine::Ref<engine::SceneObject> obj;
    int timerCount = 0;
    float EnableTime = 0;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    void Show();
    float Now() const;
};

} // namespace app
