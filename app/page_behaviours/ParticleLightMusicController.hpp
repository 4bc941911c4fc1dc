#pragma once
// A row of lamps (the object's direct children) switched on and off in one of two looping
// programmes, on its own timed routines, for as long as the page scene lives.
//   programme 0: the lamps blink together, then a running light travels the row, again and again;
//   programme 1: the lamps flash in a short rhythm, then every third lamp lights in turn.
// The show does not start without lamps, nor in programme 0 with a Count below 1 (the steps
// would index an empty row or call each other without end); it logs why.
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <vector>

namespace app {

class ParticleLightMusicController : public engine::Component {
  public:
    std::vector<engine::Ref<engine::SceneObject>> lamps;
    int workState = 0;
    float TimeClip = 0.5f;
    float speed = 0.1f;
    float TimeToOffLights = 0.5f;
    int Count = 10;
    int _count = 0;
    int number = 0;
    int numberOff = 0;
    bool OnOffLights = false;
    bool clipLight = true;
    int clipCount = 0;
    int step = 0;
    int LampID = 0;
    int count = 0;

    void TurnOnOffLights();
    void TurnOnLamp();
    void TurnOffLamp();
    void SecondWorkState();

  protected:
    void Start() override;

  private:
    engine::Routine Waite();
    engine::Routine WaitToStartOffLamps();
    engine::Routine WaiteNextLamp();
    engine::Routine WaiteNextLampOff();
    engine::Routine WaitToNextStep();
    engine::Routine WaitToChangeState();

    void SetAll(bool active);
    void SetLamp(int index, bool active);
    int LampCount() const { return static_cast<int>(lamps.size()); }
};

} // namespace app
