/*
 * Runs routines on a worker component that the constructor creates on an object of its own and
 * keeps across scene loads. Execute hands a routine to that worker and returns the handle by which
 * StopExecution can end it through the world.
 */
#include "app/core/CoroutineExecutor.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"

namespace app {

CoroutineExecutor::CoroutineExecutor(engine::World& world) : world_(world) {
    engine::SceneObject* object = world.CreateObject("CoroutineWorker");
    _worker = object->AddComponent<CoroutineWorker>();
    instance = this;
    world.KeepAcrossLoads(object);
}

CoroutineExecutor::~CoroutineExecutor() {
    // A later executor may have taken over instance, and its pointer must survive this one.
    if (instance == this) {
        instance = nullptr;
    }
    _worker = nullptr;
}

engine::RoutineHandle CoroutineExecutor::Execute(engine::Routine routine) {
    CoroutineWorker* worker = _worker.Get();
    // Without a worker the routine is not started and the caller gets an empty handle.
    if (!worker) {
        return {};
    }
    return engine::StartRoutine(*worker, std::move(routine));
}

void CoroutineExecutor::StopExecution(engine::Routine& routine) {
    routine = engine::Routine();
}

void CoroutineExecutor::StopExecution(engine::RoutineHandle handle) {
    engine::StopRoutine(world_, handle);
}

} // namespace app
