/*
 * Assembles the application context and connects it from the binding table. The constructor makes
 * the container, bus and binders and applies the rows marked AddCoreComponents; Start applies the
 * MapBindings rows, binds commands and mediators to events, then dispatches the start event. Table
 * rows refer to classes by name, so a class must be registered before its row is read; an
 * unresolved name is skipped, with a warning unless NotBuiltYet knows it.
 */
#include "app/core/MainContextRoot.hpp"

#include "app/core/AppDataModel.hpp"
#include "app/core/BindingTable.hpp"
#include "app/core/CoroutineExecutor.hpp"
#include "app/core/FireBaseEventTracking.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/core/ILocalization.hpp"
#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/RegisterTypes.hpp"

namespace app {
namespace {

// A name of the table that no class answers to, unless it is one still to be written.
void WarnUnresolved(std::string_view what, std::string_view name) {
    if (!NotBuiltYet(name)) {
        Log::Warning("binding table: no " + std::string(what) + " named " + std::string(name));
    }
}

// Applies the rows of one phase. Binding only records how to make an object, so rows may name
// implementations that depend on later rows. A second row for the same interface replaces the
// first.
void BindRows(InjectionBinder& injector, InjectionRow::Where where) {
    for (const InjectionRow& row : InjectionRows()) {
        if (row.where != where) {
            continue;
        }
        auto bind = InjectionRegistry::Find(row.implementation);
        if (!bind) {
            WarnUnresolved("implementation", row.implementation);
        }
        // The fallback is tried only when the main name is not registered; if neither is found,
        // the interface stays unbound and Get answers null.
        if (!bind && !row.fallback.empty()) {
            bind = InjectionRegistry::Find(row.fallback);
            if (!bind) {
                WarnUnresolved("implementation", row.fallback);
            }
        }
        if (bind) {
            bind(injector);
        }
    }
}

// Binds the views whose row names this event, so mediators are bound in the order of the command
// rows, not in that of their own table.
void BindMediators(MediationBinder& binder, EventKey after) {
    for (const MediationRow& row : MediationRows()) {
        if (row.after != after) {
            continue;
        }
        if (const MediationRegistry::Entry* entry = MediationRegistry::Find(row.view)) {
            binder.Bind(entry->view, entry->attach);
        } else {
            WarnUnresolved("view", row.view);
        }
    }
}

} // namespace

// The core's own implementations, so the table names them like any other.
void core::RegisterMainContextRoot() {
    InjectionRegistry::Register<IExecutor, CoroutineExecutor>("CoroutineExecutor");
    InjectionRegistry::Register<ILocalization, EmptyLocalization>("EmptyLocalization");
    InjectionRegistry::Register<IEventTracking, FireBaseEventTracking>("FireBaseEventTracking");
    InjectionRegistry::Register<AppDataModel, AppDataModel>("AppDataModel");
}

// Members are built in declaration order, container first, because both binders take it. They are
// destroyed in reverse, so objects the container made outlive the bus and the binders and must not
// use them in their destructors.
MainContextRoot::MainContextRoot(MainContextView& view)
    : view_(view), world_(view.GetWorld()),
      injectionBinder_(std::make_unique<InjectionBinder>(&world_)),
      dispatcher_(std::make_unique<EventDispatcher>()),
      commandBinder_(std::make_unique<CommandBinder>(injectionBinder_.get())),
      mediationBinder_(std::make_unique<MediationBinder>(*injectionBinder_)) {
    dispatcher_->SetCommandBinder(commandBinder_.get());
    addCoreComponents();
}

MainContextRoot::~MainContextRoot() = default;

void MainContextRoot::addCoreComponents() {
    // Bound as existing instances, so the container hands them to the objects it makes but does
    // not delete them; the unique_ptr members own them.
    injectionBinder_->BindInstance<InjectionBinder>(injectionBinder_.get());
    injectionBinder_->BindInstance<EventDispatcher>(dispatcher_.get());
    injectionBinder_->BindInstance<CommandBinder>(commandBinder_.get());
    injectionBinder_->BindInstance<MediationBinder>(mediationBinder_.get());
    BindRows(*injectionBinder_, InjectionRow::Where::AddCoreComponents);
    // The result is dropped on purpose: the call creates the bound tracker now instead of at its
    // first use.
    injectionBinder_->Get<IEventTracking>();
}

void MainContextRoot::mapBindings() {
    BindRows(*injectionBinder_, InjectionRow::Where::MapBindings);
    for (const CommandRow& row : CommandRows()) {
        // Names are resolved before anything is bound, so an event whose commands are all unknown
        // gets no command binding, while a partly known list keeps its known commands in table
        // order.
        std::vector<const CommandType*> found;
        for (std::string_view name : row.commands) {
            if (const CommandType* type = CommandRegistry::Find(name)) {
                found.push_back(type);
            } else {
                WarnUnresolved("command", name);
            }
        }
        if (!found.empty()) {
            CommandBinder::Builder b = commandBinder_->Bind(row.event);
            for (const CommandType* type : found) {
                b.To(type);
            }
            // Options are separate bits and can be combined on one row.
            if (row.options & Sequence) {
                b.InSequence();
            }
            if (row.options & Pooled) {
                b.Pooled();
            }
            if (row.options & Once) {
                b.Once();
            }
        }
        // Runs even when no command was found. A mediation row is reached only through a command
        // row with the same event, so one without such a row is not bound.
        BindMediators(*mediationBinder_, row.event);
    }
}

void MainContextRoot::Start() {
    // Bindings come first, because the start event is dispatched inside Launch and would otherwise
    // find no commands bound to it.
    mapBindings();
    Launch();
}

void MainContextRoot::Launch() {
    // Set before the dispatch, so handlers of the start event already see Launched() as true.
    launched_ = true;
    dispatcher_->Dispatch(EventKey::ContextStart());
}

void MainContextRoot::FixedUpdate() {
    if (!dispatcher_) {
        Log::Error("FixedUpdate ERROR!!! dispatcher == null");
    }
}

void MainContextRoot::LateUpdate() {
    if (!dispatcher_) {
        Log::Error("LateUpdate ERROR!!! dispatcher == null");
    }
    // Reached even after the error above, since it depends on the command binder and not on the
    // bus pointer.
    commandBinder_->FreeFinished();
}

} // namespace app
