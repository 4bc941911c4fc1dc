#pragma once
// The component that runs the executor's routines; it lives on its own object "CoroutineWorker",
// kept across scene loads.
#include "engine/scene/Component.hpp"

namespace app {

class CoroutineWorker : public engine::Component {
  public:
    // Stops every routine now, and from then on every routine at the worker's next update.
    void StopCoroutines();

    bool isStop = false;

  protected:
    void Update() override;
};

} // namespace app
