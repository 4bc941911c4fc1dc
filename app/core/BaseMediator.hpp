#pragma once
// Base of every mediator: a component the mediation binder attaches to its view's object. The
// enable and disable hooks run the registration and removal and keep the back-key handler
// subscribed while enabled after injection.
//
// NOTE: the first enable happens while the binder attaches the mediator, before injection, so
// a freshly created screen's mediator is not subscribed to E_AppBackButton; views that react to
// the back key subscribe their own handler in LoadView.
#include "engine/scene/Component.hpp"

namespace app {

class EventDispatcher;
class ILocalization;
class InjectionBinder;

class BaseMediator : public engine::Component {
  public:
    EventDispatcher* dispatcher = nullptr;
    ILocalization* texts = nullptr;
    bool wasHidden = false;
    bool wasUnregistered = false;

    // After the mediator is attached, before injection.
    virtual void PreRegister() {}
    // After injection; concrete mediators call view->LoadView() here.
    virtual void OnRegister() { wasUnregistered = false; }
    // When the view goes away; concrete mediators call view->RemoveView() here.
    virtual void OnRemove() { wasUnregistered = true; }
    virtual void onAppBackButton();
    virtual void OnEnabled() { OnRegister(); }
    virtual void OnSleep() {}

    void Enable();
    void Disable();

    // Members a concrete mediator takes from the container beyond the two above.
    virtual void Inject(InjectionBinder& injector) { (void)injector; }

  protected:
    void OnEnable() final;
    void OnDisable() final;
};

} // namespace app
