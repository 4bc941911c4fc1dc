/*
 * Ends the routines running on this component, at once on request and again at each update while
 * isStop is set. The flag is also registered as a field under the component's type name.
 */
#include "app/core/CoroutineWorker.hpp"

#include "app/core/RegisterTypes.hpp"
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

void core::RegisterCoroutineWorker() {
    engine::TypeRegistry::Register<CoroutineWorker>("CoroutineWorker")
        .Field("isStop", &CoroutineWorker::isStop);
}

} // namespace app
