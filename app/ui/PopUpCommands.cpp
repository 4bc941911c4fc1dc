/*
 * Both show commands run one template with their own view, model and init method. The request
 * travels from the event's payload through Request to the view, which gets it only after the
 * screen exists, its canvas is set up and its view has been mediated. The hide command finds the
 * pop-up by the same name constant under which it was created.
 */
#include "app/ui/PopUpCommands.hpp"

#include "app/core/Log.hpp"
#include "app/core/MediationBinder.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "app/ui/UIPopUpView.hpp"
#include "app/ui/UIWarningPopUpView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Canvas.hpp"

#include <memory>

namespace app {
namespace {

constexpr const char* PopUpName = "UICanvasPopUp";
constexpr const char* WarningName = "UICanvasWarningPopUp";

// The request the event carries, shared with the caller when it was raised as a shared pointer;
// none when the data is of another type.
template <typename M> std::shared_ptr<M> Request(const Payload& data) {
    // The caller's own object is passed on, so both sides see one model. A null pointer raised
    // this way comes back as null and ends in the same error log as missing data.
    if (const auto* shared = data.Get<std::shared_ptr<M>>()) {
        return *shared;
    }
    // A model raised by value is copied, so the view can keep it independently of the event's
    // payload.
    if (const M* model = data.Get<M>()) {
        return std::make_shared<M>(*model);
    }
    return nullptr;
}

// Make, place first, overlay with the scene camera, mediate, initialise: the common steps.
template <typename V, typename M>
void ShowMessageScreen(BaseCommand& command, std::string_view name,
                       void (V::*init)(std::shared_ptr<M>)) {
    engine::World& world = *command.world;
    engine::SceneObject* instance =
        CreateScreenObject(world, "Prefabs/UI/" + std::string(name), name);
    if (!instance) {
        Log::Error("Resources.Load  prefab == NULL");
        Log::Write("PopUpShowCommand");
        return;
    }
    instance->SetAsFirstSibling();
    engine::SceneObject* camera = command.getCamera();
    // Without a camera or a canvas the template's own render settings stay, and the screen is
    // still shown.
    if (auto* canvas = instance->GetComponent<engine::Canvas>(); camera && canvas) {
        canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
        canvas->worldCamera = engine::Ref<engine::SceneObject>(camera);
    }
    V* view = instance->GetComponent<V>();
    if (!view) {
        Log::Error("View == NULL");
        Log::Write("PopUpShowCommand");
        return;
    }
    // Mediation comes before the init method, so a load started by the mediator does not run over
    // the request's contents.
    if (command.mediationBinder) {
        command.mediationBinder->Mediate(*view);
    }
    if (std::shared_ptr<M> request = Request<M>(command.eventData.data)) {
        (view->*init)(std::move(request));
    } else {
        Log::Error("eventData.data == NULL");
    }
    Log::Write("PopUpShowCommand");
}

} // namespace

void ui::RegisterPopUpCommands() {
    CommandRegistry::Register<UIPopUpShowCommand>("UIPopUpShowCommand");
    CommandRegistry::Register<UIWarningShowCommand>("UIWarningShowCommand");
    CommandRegistry::Register<UIPopUpHideCommand>("UIPopUpHideCommand");
}

void UIPopUpShowCommand::Execute() {
    ShowMessageScreen<UIPopUpView, PopUpModel>(*this, PopUpName, &UIPopUpView::InitPopUp);
}

void UIWarningShowCommand::Execute() {
    ShowMessageScreen<UIWarningPopUpView, WarningPopUpModel>(*this, WarningName,
                                                             &UIWarningPopUpView::InitWarningPopUp);
}

void UIPopUpHideCommand::Execute() {
    if (engine::SceneObject* found = world->Find(PopUpName)) {
        // A missing view is only logged; the object is destroyed all the same.
        if (mediationBinder && !found->GetComponent<UIPopUpView>()) {
            Log::Error("View == NULL");
        }
        world->Destroy(found);
    } else {
        Log::Error("GameObject.Find UICanvasPopUp == NULL");
    }
    Log::Write("PopUpHideCommand");
}

} // namespace app
