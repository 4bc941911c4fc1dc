#pragma once
// The application context as the root component runs it: a MainContextRoot that also reads the
// back key and runs the touch gesture recogniser every frame.
#include "app/core/MainContextRoot.hpp"

#include <memory>

namespace engine {
class Input;
}

namespace app {

class GestureRecognizer;

class MainContextInput : public MainContextRoot {
  public:
    explicit MainContextInput(MainContextView& view);
    ~MainContextInput() override;

    void Start() override;
    void Update() override;

    // Made when the context starts (it needs the bus); null before, or without a bus.
    GestureRecognizer* Gestures() const { return gestures_.get(); }

    int touchOneFingerID = -1;
    int touchTwoFingerID = -1;

  private:
    engine::Input* input_;
    std::unique_ptr<GestureRecognizer> gestures_;
};

} // namespace app
