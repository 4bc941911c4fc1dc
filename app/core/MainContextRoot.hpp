#pragma once
// The application context: owns the injection container, the event bus, the command binder and
// the mediation binder for the whole run. Made by the root component on its first frame; its
// start writes the binding table and raises the context start event.
#include "app/core/CommandBinder.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/InjectionBinder.hpp"
#include "app/core/MediationBinder.hpp"

#include <memory>

namespace engine {
class World;
}

namespace app {

class MainContextView;

class MainContextRoot {
  public:
    // Makes the core components and runs addCoreComponents; the table is not written yet.
    explicit MainContextRoot(MainContextView& view);
    virtual ~MainContextRoot();
    MainContextRoot(const MainContextRoot&) = delete;
    MainContextRoot& operator=(const MainContextRoot&) = delete;

    // Writes the binding table and launches: the start event runs inside this call.
    virtual void Start();
    virtual void Update() {}
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnFocus(bool hasFocus) { (void)hasFocus; }

    EventDispatcher* GetDispatcher() const { return dispatcher_.get(); }
    InjectionBinder& GetInjectionBinder() const { return *injectionBinder_; }
    CommandBinder& GetCommandBinder() const { return *commandBinder_; }
    MediationBinder& GetMediationBinder() const { return *mediationBinder_; }
    MainContextView& View() const { return view_; }
    engine::World& World() const { return world_; }
    bool Launched() const { return launched_; }

  protected:
    void addCoreComponents();
    void mapBindings();

  private:
    void Launch();

    MainContextView& view_;
    engine::World& world_;
    std::unique_ptr<InjectionBinder> injectionBinder_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<CommandBinder> commandBinder_;
    std::unique_ptr<MediationBinder> mediationBinder_;
    bool launched_ = false;
};

} // namespace app
