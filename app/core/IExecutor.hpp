#pragma once
// Runs timed routines for commands and views. The first step runs inside Execute; later steps
// run when what the previous step waits for is over.
#include "engine/routine/Routine.hpp"

namespace app {

class IExecutor {
  public:
    virtual ~IExecutor() = default;
    virtual engine::RoutineHandle Execute(engine::Routine routine) = 0;
    // NOTE: a routine object moves into the executor when started, so the handle Execute gave
    // is how a started routine is named later; a routine that was never started has nothing
    // to stop.
    virtual void StopExecution(engine::Routine& routine) = 0;
    virtual void StopExecution(engine::RoutineHandle handle) = 0;
};

} // namespace app
