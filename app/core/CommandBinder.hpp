#pragma once
// Binds event keys to ordered lists of command classes and runs them when the key is raised:
// one after another with the sequence option (each waits for the previous one to finish),
// from per-class pools with the pooled option, and only the first time with the once option.
//
//   commandBinder.Bind(EventGlobal::E_UICanvasHUDHide)
//       .To<UICanvasHUDHideCommand, ScreenOrientationPortraitCommand>()
//       .InSequence().Pooled();
//
// Pools belong to the binder and are shared by every binding that names the class; a pooled
// command keeps its own fields between uses and is never handed out while it is still running.
#include "app/core/Command.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/KeyTable.hpp"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace app {

// A command class: how to make one, and its name where the binding table names it.
struct CommandType {
    std::unique_ptr<Command> (*create)();
    std::string_view name;
};

template <typename T> CommandType* CommandTypeOf() {
    static_assert(std::is_base_of_v<Command, T>, "commands derive from Command");
    static_assert(std::is_default_constructible_v<T>, "commands are made without arguments");
    static CommandType type{+[]() -> std::unique_ptr<Command> { return std::make_unique<T>(); },
                            {}};
    return &type;
}

// Command classes by name, for the binding table. A command's .cpp registers it from the
// registration function its module's RegisterTypes calls:
//   app::CommandRegistry::Register<XCommand>("XCommand");
class CommandRegistry {
  public:
    template <typename T> static bool Register(std::string_view name) {
        CommandType* type = CommandTypeOf<T>();
        type->name = name;
        Types()[std::string(name)] = type;
        return true;
    }
    static const CommandType* Find(std::string_view name);

  private:
    static std::map<std::string, CommandType*, std::less<>>& Types();
};

struct CommandPool {
    std::vector<std::unique_ptr<Command>> all;
    std::vector<Command*> idle;
};

// A sequence in progress: which binding, how far, and the record its commands receive.
struct CommandRun {
    struct CommandBinding* binding = nullptr;
    size_t next = 0;
    EventRecord record;
};

struct CommandBinding {
    struct Entry {
        const CommandType* type;
        CommandPool* pool; // resolved on first use when pooled
    };
    EventKey key;
    std::vector<Entry> commands;
    bool sequence = false;
    bool pooled = false;
    bool once = false;
};

class CommandBinder {
  public:
    explicit CommandBinder(InjectionBinder* injector = nullptr) : injector_(injector) {}
    ~CommandBinder();
    CommandBinder(const CommandBinder&) = delete;
    CommandBinder& operator=(const CommandBinder&) = delete;

    class Builder {
      public:
        template <typename... Ts> Builder& To() {
            (binding_->commands.push_back({CommandTypeOf<Ts>(), nullptr}), ...);
            return *this;
        }
        Builder& To(const CommandType* type) {
            binding_->commands.push_back({type, nullptr});
            return *this;
        }
        Builder& InSequence() {
            binding_->sequence = true;
            return *this;
        }
        Builder& Pooled() {
            binding_->pooled = true;
            return *this;
        }
        Builder& Once() {
            binding_->once = true;
            return *this;
        }

      private:
        friend class CommandBinder;
        explicit Builder(CommandBinding* binding) : binding_(binding) {}
        CommandBinding* binding_;
    };

    // The key's binding, made on first use; later calls add to it.
    Builder Bind(EventKey key);
    void Unbind(EventKey key);
    const CommandBinding* GetBinding(EventKey key) const;

    // Starts the commands bound to the record's key (the dispatcher calls this first).
    void ReactTo(const EventRecord& record) {
        if (CommandBinding** slot = table_.Find(record.key); slot && *slot) {
            Fire(**slot, record);
        }
    }

    // Frees the finished commands of unpooled bindings. NOTE: only between frame phases, where
    // no command can still be inside its own code (a routine that just released it).
    void FreeFinished();

    // Objects a pool holds, idle or running (tests).
    size_t PoolSize(const CommandType* type) const;
    size_t RunningSequences() const { return runs_.size() - idleRuns_.size(); }

  private:
    friend class Command;

    void Fire(CommandBinding& binding, const EventRecord& record);
    Command* Obtain(CommandBinding& binding, CommandBinding::Entry& entry);
    void Execute(Command& command, const EventRecord& record);
    void Finish(Command& command);
    void Recycle(Command& command);
    void Advance(CommandRun* run);
    void EndRun(CommandRun* run, bool completed);
    void OnRelease(Command& command);
    void OnFail(Command& command);

    InjectionBinder* injector_;
    KeyTable<CommandBinding*> table_;
    std::deque<CommandBinding> bindings_;
    std::unordered_map<const CommandType*, CommandPool> pools_;
    std::vector<std::unique_ptr<Command>> loose_;     // running commands of unpooled bindings
    std::vector<std::unique_ptr<Command>> graveyard_; // finished ones, freed by FreeFinished
    std::vector<std::unique_ptr<CommandRun>> runs_;
    std::vector<CommandRun*> idleRuns_;
};

} // namespace app
