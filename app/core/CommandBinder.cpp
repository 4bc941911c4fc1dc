/*
 * Turns a fired event into running commands and tracks each one until it finishes. Fire starts all
 * the commands of a plain binding at once, or hands a sequence to Advance, which stops at a
 * retained command and is resumed by OnRelease. Obtain clears a command's state and Execute
 * injects it before running it; Finish marks it done and Recycle returns it to its pool or sets it
 * aside for FreeFinished. The executing_ and done_ flags keep a command that finishes inside its
 * own Execute from being recycled too early.
 */
#include "app/core/CommandBinder.hpp"

#include <algorithm>

namespace app {

void Command::Release() {
    if (binder_) {
        binder_->OnRelease(*this);
    } else {
        retain = false;
    }
}

void Command::Fail() {
    if (binder_) {
        binder_->OnFail(*this);
    } else {
        cancelled = true;
    }
}

const CommandType* CommandRegistry::Find(std::string_view name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

std::map<std::string, CommandType*, std::less<>>& CommandRegistry::Types() {
    static std::map<std::string, CommandType*, std::less<>> types;
    return types;
}

CommandBinder::~CommandBinder() = default;

CommandBinder::Builder CommandBinder::Bind(EventKey key) {
    CommandBinding** slot = table_.At(key);
    if (!*slot) {
        // A deque keeps earlier bindings at their addresses as it grows, which the table slots,
        // builders and running sequences rely on.
        CommandBinding& b = bindings_.emplace_back();
        b.key = key;
        *slot = &b;
    }
    return Builder(*slot);
}

void CommandBinder::Unbind(EventKey key) {
    // NOTE: the binding itself stays allocated: a sequence of it may still be running.
    if (CommandBinding** slot = table_.Find(key)) {
        *slot = nullptr;
    }
}

const CommandBinding* CommandBinder::GetBinding(EventKey key) const {
    const CommandBinding* const* slot = table_.Find(key);
    return slot ? *slot : nullptr;
}

void CommandBinder::Fire(CommandBinding& binding, const EventRecord& record) {
    if (binding.sequence) {
        CommandRun* run;
        if (idleRuns_.empty()) {
            run = runs_.emplace_back(std::make_unique<CommandRun>()).get();
        } else {
            run = idleRuns_.back();
            idleRuns_.pop_back();
        }
        run->binding = &binding;
        run->next = 0;
        // Copied because a retained command can keep the run going after the caller's record is
        // gone.
        run->record = record;
        Advance(run);
    } else {
        const size_t count = binding.commands.size();
        for (size_t i = 0; i < count; ++i) {
            Command* c = Obtain(binding, binding.commands[i]);
            Execute(*c, record);
            // Done means it was released or failed during Execute, when Finish had to leave the
            // recycling to this loop. A command still retained is left running.
            if (c->done_) {
                Recycle(*c);
            } else if (!c->retain) {
                Finish(*c);
            }
        }
        if (binding.once) {
            Unbind(binding.key);
        }
    }
}

void CommandBinder::FreeFinished() {
    graveyard_.clear();
}

Command* CommandBinder::Obtain(CommandBinding& binding, CommandBinding::Entry& entry) {
    Command* c;
    if (binding.pooled) {
        if (!entry.pool) {
            // Safe to cache: unordered_map elements do not move when the map grows.
            entry.pool = &pools_[entry.type];
        }
        CommandPool& pool = *entry.pool;
        if (pool.idle.empty()) {
            c = pool.all.emplace_back(entry.type->create()).get();
            c->pool_ = &pool;
        } else {
            c = pool.idle.back();
            pool.idle.pop_back();
        }
    } else {
        c = loose_.emplace_back(entry.type->create()).get();
    }
    c->binder_ = this;
    c->run_ = nullptr;
    c->retain = false;
    c->cancelled = false;
    c->clean = false;
    c->done_ = false;
    c->sequenceId = 0;
    return c;
}

void CommandBinder::Execute(Command& command, const EventRecord& record) {
    command.InjectCommand(injector_, record);
    command.executing_ = true;
    command.Execute();
    command.executing_ = false;
}

void CommandBinder::Finish(Command& command) {
    command.done_ = true;
    command.retain = false;
    command.run_ = nullptr;
    // While the command is executing, whoever called Execute recycles it afterwards, so a nested
    // firing cannot take it from the pool.
    if (!command.executing_) {
        Recycle(command);
    }
}

void CommandBinder::Recycle(Command& command) {
    if (command.pool_) {
        command.clean = true;
        command.pool_->idle.push_back(&command);
        return;
    }
    auto it = std::find_if(loose_.begin(), loose_.end(),
                           [&](const auto& owned) { return owned.get() == &command; });
    if (it != loose_.end()) {
        // Moved rather than destroyed, because the command's own code may have called Release and
        // still be on the stack.
        graveyard_.push_back(std::move(*it));
        loose_.erase(it);
    }
}

void CommandBinder::Advance(CommandRun* run) {
    for (;;) {
        CommandBinding& binding = *run->binding;
        if (run->next >= binding.commands.size()) {
            EndRun(run, true);
            return;
        }
        // Moved on before the command runs, so a later Release resumes at the right place: with
        // three commands, one retained at position 0 leaves next at 1, and the run ends once next
        // is 3.
        const size_t position = run->next++;
        Command* c = Obtain(binding, binding.commands[position]);
        c->run_ = run;
        c->sequenceId = position;
        Execute(*c, run->record);
        if (c->done_) {
            // Released or failed inside Execute: that call already moved the run on.
            Recycle(*c);
            // The nested call may have ended this run and a new firing may have reused it, so it
            // must not be touched here.
            return;
        }
        if (c->retain) {
            return;
        }
        const bool failed = c->cancelled;
        Finish(*c);
        if (failed) {
            EndRun(run, false);
            return;
        }
    }
}

void CommandBinder::EndRun(CommandRun* run, bool completed) {
    if (completed && run->binding->once) {
        Unbind(run->binding->key);
    }
    run->binding = nullptr;
    run->record.data.Reset();
    idleRuns_.push_back(run);
}

void CommandBinder::OnRelease(Command& command) {
    // A second Release, or one without Retain, only clears the flag, so a sequence cannot advance
    // twice for one command.
    if (!command.retain || command.done_) {
        command.retain = false;
        return;
    }
    CommandRun* run = command.run_;
    Finish(command);
    if (run) {
        Advance(run);
    }
}

void CommandBinder::OnFail(Command& command) {
    command.cancelled = true;
    if (!command.retain || command.done_) {
        return; // a command that is not retained fails when its Execute returns
    }
    CommandRun* run = command.run_;
    // Finish clears run_, so the run is read before it.
    Finish(command);
    if (run) {
        EndRun(run, false);
    }
}

size_t CommandBinder::PoolSize(const CommandType* type) const {
    auto it = pools_.find(type);
    return it == pools_.end() ? 0 : it->second.all.size();
}

} // namespace app
