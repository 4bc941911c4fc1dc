/*
 * Offers the AR camera's image tracker to other views over the event bus and starts or stops it on
 * request. The mediator drives the view: LoadView on registering, RemoveView on removal. The
 * tracker is announced once on loading and again for each E_EasyARGetImageTracker, so a target
 * view gets it whether it loads before or after this one.
 */
#include "app/ar/EasyARCameraView.hpp"

#include "app/ar/RegisterTypes.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/MediationBinder.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ar::RegisterEasyARCameraView() {
    engine::TypeRegistry::Register<EasyARCameraView>("EasyARCameraView")
        .Field("imageTracker", &EasyARCameraView::imageTracker);
    MediationRegistry::Register<EasyARCameraView, EasyARCameraMediator>("EasyARCameraView",
                                                                        "EasyARCameraMediator");
}

void EasyARCameraView::LoadView() {
    if (!imageTracker) {
        // The search may find nothing; the reference then stays empty, and starting or stopping
        // does nothing.
        imageTracker = Object().GetComponentInChildren<ImageTrackerBehaviour>(true);
    }
    if (dispatcher) {
        dispatcher->AddListener(EventGlobal::E_EasyARGetImageTracker, this,
                                &EasyARCameraView::OnGetImageTracker);
        dispatcher->AddListener(EventGlobal::E_StartImageTracker, this,
                                &EasyARCameraView::StartTracking);
        dispatcher->AddListener(EventGlobal::E_StopImageTracker, this,
                                &EasyARCameraView::StopTracking);
    }
    // Called directly for views that already listen; one that loads later missed this and asks
    // with its own event.
    OnGetImageTracker();
}

void EasyARCameraView::RemoveView() {
    if (dispatcher) {
        // Each removal names the same event, object and method as its AddListener in LoadView. A
        // listener added there needs its counterpart here, or the bus would keep an entry for a
        // view that has been removed.
        dispatcher->RemoveListener(EventGlobal::E_EasyARGetImageTracker, this,
                                   &EasyARCameraView::OnGetImageTracker);
        dispatcher->RemoveListener(EventGlobal::E_StartImageTracker, this,
                                   &EasyARCameraView::StartTracking);
        dispatcher->RemoveListener(EventGlobal::E_StopImageTracker, this,
                                   &EasyARCameraView::StopTracking);
    }
}

void EasyARCameraView::OnGetImageTracker() {
    if (dispatcher) {
        dispatcher->Dispatch(EventGlobal::E_EasyARImageTrackerCreated, imageTracker);
    }
}

void EasyARCameraView::StartTracking() {
    if (ImageTrackerBehaviour* tracker = imageTracker.Get()) {
        tracker->StartTracker();
    }
}

void EasyARCameraView::StopTracking() {
    if (ImageTrackerBehaviour* tracker = imageTracker.Get()) {
        tracker->StopTracker();
    }
}

void EasyARCameraMediator::OnRegister() {
    BaseMediator::OnRegister();
    if (view) {
        view->LoadView();
    }
}

void EasyARCameraMediator::OnRemove() {
    if (view) {
        view->RemoveView();
    }
    BaseMediator::OnRemove();
}

} // namespace app
