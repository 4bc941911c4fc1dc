#pragma once
// Base of every screen and AR view: a component on the screen's root object that registers with
// the context on its first frame (or at once, when a command mediates it), which attaches its
// mediator. Concrete views define LoadView() and RemoveView(); their mediator calls them.
//
// NOTE: Start belongs to the registration; a view that needs a first-frame hook of its own
// overrides OnViewStart(), which runs right after it.
#include "engine/scene/Component.hpp"

#include <functional>

namespace engine {
class Button;
class Toggle;
} // namespace engine

namespace app {

class EventDispatcher;
class ILocalization;
class IExecutor;
class IEventTracking;
class InjectionBinder;

class BaseView : public engine::Component {
  public:
    EventDispatcher* dispatcher = nullptr;
    ILocalization* texts = nullptr;
    IExecutor* Executer = nullptr;
    IEventTracking* eventTracking = nullptr;

    // Makes `call` the button's only click listener; a missing button is left alone.
    void AddListenerToButton(engine::Button* button, std::function<void()> call);
    // Makes `call` the toggle's only value listener; a missing toggle is logged.
    void AddListenerToToggle(engine::Toggle* button, std::function<void(bool)> call);

    // Members a concrete view takes from the container beyond the four above.
    virtual void Inject(InjectionBinder& injector) { (void)injector; }

    bool IsRegistered() const { return registeredWithContext_; }

  protected:
    void Start() final;
    virtual void OnViewStart() {}

  private:
    friend class MediationBinder;
    bool registeredWithContext_ = false;
};

} // namespace app
