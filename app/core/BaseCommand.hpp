#pragma once
// Base of every application command. The binder injects the members below before Execute runs,
// every time the command is handed out; a command needing more overrides Inject.
//
//   class UICanvasHUDShowCommand : public BaseCommand {
//     public:
//       void Execute() override { ... dispatcher->Dispatch(EventGlobal::E_UICanvasHUDShow); }
//   };
//   void ar::RegisterUICanvasHUDCommands() {  // called by app::ar::RegisterTypes()
//       CommandRegistry::Register<UICanvasHUDShowCommand>("UICanvasHUDShowCommand");
//   }
//
// A command that runs a timed routine calls Retain() in Execute, starts the routine with
// Executer->Execute, and calls Release() (or Fail()) from the routine's last step.
#include "app/core/CommandBinder.hpp"
#include "app/core/EventDispatcher.hpp"

namespace engine {
class SceneObject;
class World;
} // namespace engine

namespace app {

class MediationBinder;
class ILocalization;
class IEventTracking;
class IExecutor;

class BaseCommand : public Command {
  public:
    MediationBinder* mediationBinder = nullptr;
    ILocalization* texts = nullptr;
    IEventTracking* eventTracking = nullptr;
    EventDispatcher* dispatcher = nullptr;
    EventRecord eventData;
    IExecutor* Executer = nullptr;
    // The world the context runs in.
    engine::World* world = nullptr;

    // The main camera's object, else the first camera's object; null (and logged) when there
    // is no camera.
    engine::SceneObject* getCamera() const;

  protected:
    // Members a concrete command takes from the container beyond the ones above.
    virtual void Inject(InjectionBinder& injector) { (void)injector; }

  private:
    void InjectCommand(InjectionBinder* injector, const EventRecord& record) final;
};

} // namespace app
