#pragma once
// The application context as the root component runs it: a MainContextRoot that also reads the
// back key and runs the touch gesture recogniser every frame.
#include "app/core/MainContextRoot.hpp"

#include <memory>

namespace engine {
class Input;
}

namespace app {

class MainContextInput : public MainContextRoot {
  public:
    explicit MainContextInput(MainContextView& view);
    ~MainContextInput() override;

    void Start() override;
    void Update() override;

    // The gesture recogniser's per-frame call and its reset at launch. Null until a recogniser
    // installs itself (GestureRecognizer.cpp does so when it is linked in).
    static inline void (*gestureUpdate)(MainContextInput& context) = nullptr;
    static inline void (*gestureReset)(MainContextInput& context) = nullptr;
    // Whatever the recogniser keeps for this context (made by it, freed with the context).
    std::shared_ptr<void> gestureState;

    int touchOneFingerID = -1;
    int touchTwoFingerID = -1;

  private:
    engine::Input* input_;
};

} // namespace app
