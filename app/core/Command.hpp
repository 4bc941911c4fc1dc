#pragma once
// The framework part of every command: what the command binder needs to run it, retain it and
// learn that it finished or failed. Application commands derive from BaseCommand.
#include <cstddef>

namespace app {

class CommandBinder;
class InjectionBinder;
struct EventRecord;
struct CommandRun;
struct CommandPool;

class Command {
  public:
    virtual ~Command() = default;

    virtual void Execute() = 0;

    // The command is not finished when Execute returns; it finishes when it calls Release().
    void Retain() { retain = true; }
    // Finishes a retained command: the next command of its sequence starts now, inside this
    // call, and a pooled command goes back to its pool (where the next firing may take it).
    void Release();
    // Finishes the command as failed: the sequence it belongs to stops.
    void Fail();

    bool IsRetained() const { return retain; }
    bool IsClean() const { return clean; }
    bool IsCancelled() const { return cancelled; }
    // The command's position in the sequence that started it (0 outside sequences).
    std::size_t SequenceId() const { return sequenceId; }

  protected:
    // Called by the binder before Execute, every time the command is handed out.
    virtual void InjectCommand(InjectionBinder* injector, const EventRecord& record) {
        (void)injector;
        (void)record;
    }

  private:
    friend class CommandBinder;

    bool retain = false;
    bool clean = false; // true while it rests in its pool
    bool cancelled = false;
    std::size_t sequenceId = 0;

    CommandBinder* binder_ = nullptr;
    CommandRun* run_ = nullptr;
    CommandPool* pool_ = nullptr;
    bool executing_ = false;
    bool done_ = false;
};

} // namespace app
