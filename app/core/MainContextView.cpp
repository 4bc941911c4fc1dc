#include "app/core/MainContextView.hpp"

#include "app/core/AppDataModel.hpp"
#include "app/core/ClassWideFields.hpp"
#include "app/core/Log.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/RegisterTypes.hpp"
#include "engine/platform/Application.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <memory>

namespace app {
namespace {

// Owns the world's context. Made with the first root component of a world; the class-wide
// fields start from their initial values with it and go back to them when it goes, so nothing
// of one world's run (a bus, a binder, a root) outlives it.
// NOTE: a world service rather than the component, so the bus outlives every view and mediator:
// the world destroys its objects (whose hooks still remove listeners) before its services.
class ContextHost : public engine::Service {
  public:
    explicit ContextHost(engine::World&) { ResetClassWideFields(); }
    ~ContextHost() override {
        if (MainContextView::instance && MainContextView::instance->context == context.get()) {
            MainContextView::instance->context = nullptr;
        }
        ResetClassWideFields();
    }
    std::unique_ptr<MainContextInput> context;
};

constexpr const char* NotReady = "strangeDispatcher Not Ready";

} // namespace

void MainContextView::Awake() {
    GetWorld().GetService<ContextHost>();
}

void MainContextView::Start() {
    engine::Application& application = GetWorld().GetService<engine::Application>();
    APPLICATION_PERSISTENTDATAPATH = application.PersistentDataPath();
    UseGyro = useGyro;
    if (LoadTestingAnimations) {
        AppDataModel::isDebug = true;
    }
    GetWorld().KeepAcrossLoads(&Object());
    instance = this;
    isRunContext = false;
    Log::isLogEnadle = application.IsDevelopmentBuild();
}

void MainContextView::Update() {
    if (!isRunContext) {
        isRunContext = true;
        ContextHost& host = GetWorld().GetService<ContextHost>();
        // NOTE: one context per world; a second root component drives the same one.
        if (!host.context) {
            host.context = std::make_unique<MainContextInput>(*this);
            context = host.context.get();
            context->Start();
        } else {
            context = host.context.get();
        }
        return;
    }
    if (context) {
        context->Update();
        if (!strangeDispatcher && context->GetDispatcher()) {
            strangeDispatcher = context->GetDispatcher();
        }
    }
}

void MainContextView::FixedUpdate() {
    if (context) {
        context->FixedUpdate();
    }
}

void MainContextView::LateUpdate() {
    if (context) {
        context->LateUpdate();
    }
}

void MainContextView::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

EventDispatcher* MainContextView::Dispatcher() {
    if (!strangeDispatcher && instance && instance->context) {
        strangeDispatcher = instance->context->GetDispatcher();
    }
    return strangeDispatcher;
}

void MainContextView::DispatchStrangeEvent(EventKey eventType) {
    if (EventDispatcher* d = Dispatcher()) {
        d->Dispatch(eventType);
    } else {
        Log::Warning(NotReady);
    }
}

void MainContextView::DispatchStrangeEvent(EventKey eventType, Payload data) {
    if (EventDispatcher* d = Dispatcher()) {
        d->Dispatch(EventRecord{eventType, std::move(data)});
    } else {
        Log::Warning(NotReady);
    }
}

void MainContextView::AddListenerStrangeEvent(EventKey evt, Listener callback) {
    if (EventDispatcher* d = Dispatcher()) {
        d->AddListener(evt, std::move(callback));
    } else {
        Log::Warning(NotReady);
    }
}

void MainContextView::RemoveListenerStrangeEvent(EventKey evt, const Listener& callback) {
    if (EventDispatcher* d = Dispatcher()) {
        d->RemoveListener(evt, callback);
    } else {
        Log::Warning(NotReady);
    }
}

bool MainContextView::HasListenerStrangeEvent(EventKey evt, const Listener& callback) {
    if (EventDispatcher* d = Dispatcher()) {
        return d->HasListener(evt, callback);
    }
    Log::Write(NotReady);
    return false;
}

InjectionBinder* MainContextView::GetStrangeInjectionBinder() {
    if (!injectionBinder && instance && instance->context) {
        injectionBinder = &instance->context->GetInjectionBinder();
    }
    if (!injectionBinder) {
        Log::Warning("injectionBinder Not Ready");
    }
    return injectionBinder;
}

MediationBinder* MainContextView::GetMediationBinder() {
    if (instance && instance->context) {
        return &instance->context->GetMediationBinder();
    }
    return nullptr;
}

void core::RegisterMainContextView() {
    engine::TypeRegistry::Register<MainContextView>("MainContextView")
        .Field("IsDebug", &MainContextView::IsDebug)
        .Field("LoadTestingAnimations", &MainContextView::LoadTestingAnimations)
        .Field("useGyro", &MainContextView::useGyro);
}

} // namespace app
