#include "app/core/CoroutineWorker.hpp"

#include "engine/routine/Routine.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void CoroutineWorker::StopCoroutines() {
    isStop = true;
    engine::StopRoutines(*this);
}

void CoroutineWorker::Update() {
    if (isStop) {
        engine::StopRoutines(*this);
    }
}

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<CoroutineWorker>("CoroutineWorker")
        .Field("isStop", &CoroutineWorker::isStop);

} // namespace app
