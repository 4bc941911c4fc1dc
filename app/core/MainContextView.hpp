#pragma once
// The root component: lives for the whole run (kept across scene loads), makes the application
// context on its first frame and drives it every frame. Its class-wide operations let any
// component reach the event bus:
//
//   MainContextView::DispatchStrangeEvent(EventGlobal::E_HidePageBackgound);
//   MainContextView::AddListenerStrangeEvent("E_IntroEnd", this, &Relay::OnIntroEnd);
//
// Before the context exists they log "strangeDispatcher Not Ready" and drop the call.
#include "app/core/EventDispatcher.hpp"
#include "engine/scene/Component.hpp"

#include <string>

namespace app {

class MainContextInput;
class InjectionBinder;
class MediationBinder;

class MainContextView : public engine::Component {
  public:
    bool IsDebug = false;
    bool LoadTestingAnimations = false;
    bool isRunContext = false;
    bool useGyro = false;
    MainContextInput* context = nullptr;

    static inline std::string APPLICATION_PERSISTENTDATAPATH;
    static inline bool isPauseDisable = false;
    static inline MainContextView* instance = nullptr;
    static inline EventDispatcher* strangeDispatcher = nullptr;
    static inline bool UseGyro = false;
    static inline InjectionBinder* injectionBinder = nullptr;

    static void DispatchStrangeEvent(EventKey eventType);
    static void DispatchStrangeEvent(EventKey eventType, Payload data);
    static void AddListenerStrangeEvent(EventKey evt, Listener callback);
    static void RemoveListenerStrangeEvent(EventKey evt, const Listener& callback);
    static bool HasListenerStrangeEvent(EventKey evt, const Listener& callback);
    template <typename T, typename M>
    static void AddListenerStrangeEvent(EventKey evt, T* target, M method) {
        AddListenerStrangeEvent(evt, Listener(target, method));
    }
    template <typename T, typename M>
    static void RemoveListenerStrangeEvent(EventKey evt, T* target, M method) {
        RemoveListenerStrangeEvent(evt, Listener(target, method));
    }
    template <typename T, typename M>
    static bool HasListenerStrangeEvent(EventKey evt, T* target, M method) {
        return HasListenerStrangeEvent(evt, Listener(target, method));
    }
    // The method fixed at compile time; the same listener as the (target, method) form.
    template <auto Method, typename T>
    static void AddListenerStrangeEvent(EventKey evt, T* target) {
        AddListenerStrangeEvent(evt, Listener::Bind<Method>(target));
    }
    template <auto Method, typename T>
    static void RemoveListenerStrangeEvent(EventKey evt, T* target) {
        RemoveListenerStrangeEvent(evt, Listener::Bind<Method>(target));
    }
    template <auto Method, typename T>
    static bool HasListenerStrangeEvent(EventKey evt, T* target) {
        return HasListenerStrangeEvent(evt, Listener::Bind<Method>(target));
    }
    static InjectionBinder* GetStrangeInjectionBinder();

    // The running context's mediation binder, or null (views registering on their first frame).
    static MediationBinder* GetMediationBinder();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    static EventDispatcher* Dispatcher();
};

} // namespace app
