#pragma once
// The executor of timed routines: runs them on a CoroutineWorker of its own. Made by the
// injection container on first use; one per context.
#include "app/core/CoroutineWorker.hpp"
#include "app/core/IExecutor.hpp"
#include "engine/scene/Ref.hpp"

namespace engine {
class World;
}

namespace app {

class CoroutineExecutor : public IExecutor {
  public:
    explicit CoroutineExecutor(engine::World& world);
    ~CoroutineExecutor() override;
    CoroutineExecutor(const CoroutineExecutor&) = delete;
    CoroutineExecutor& operator=(const CoroutineExecutor&) = delete;

    engine::RoutineHandle Execute(engine::Routine routine) override;
    void StopExecution(engine::Routine& routine) override;
    void StopExecution(engine::RoutineHandle handle) override;

    CoroutineWorker* Worker() const { return _worker.Get(); }

    // The last executor made.
    static inline CoroutineExecutor* instance = nullptr;

  private:
    engine::World& world_;
    engine::Ref<CoroutineWorker> _worker;
};

} // namespace app
