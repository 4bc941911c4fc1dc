/*
 * Holds the steps that screens share: making one from a template, hiding it, finding out whether
 * another lies in front, asking for an animation, closing after a delay and fetching text.
 * Creation names the object and hiding looks it up by name, so both must be given the same one.
 * Hiding also leaves a state that ScreenAbove depends on: canvas off, object marked for
 * destruction.
 */
#include "app/ui/ScreenSupport.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IExecutor.hpp"
#include "app/core/ILocalization.hpp"
#include "app/core/Log.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"

#include <string>

namespace app {

engine::SceneObject* CreateScreenObject(engine::World& world, std::string_view templatePath,
                                        std::string_view name, bool setPositionAgain) {
    auto loaded = world.GetService<engine::Assets>().LoadTemplate(templatePath);
    // A failed load and an empty result both end as null, and the caller does the logging.
    if (!loaded.Ok() || !loaded.Value()) {
        return nullptr;
    }
    engine::SceneObject* instance =
        engine::Instantiate(world, *loaded.Value(), engine::Vec3{}, engine::Quat::Identity());
    if (!instance) {
        return nullptr;
    }
    if (setPositionAgain) {
        instance->GetTransform().SetPosition(engine::Vec3{});
    }
    // Later lookups such as HideScreen find the screen by this name and not by the template's.
    instance->SetName(std::string(name));
    return instance;
}

bool HideScreen(engine::World& world, std::string_view name, std::string_view notFound,
                bool notFoundWarns) {
    engine::SceneObject* found = world.Find(name);
    if (!found) {
        if (notFoundWarns) {
            Log::Warning(notFound);
        } else {
            Log::Error(notFound);
        }
        return false;
    }
    // The object may outlive this call until its destruction is carried out, so the canvas is
    // switched off first to take the screen out of view at once.
    if (auto* canvas = found->GetComponent<engine::Canvas>()) {
        canvas->SetEnabled(false);
    }
    world.Destroy(found);
    return true;
}

void SetActiveIfPresent(engine::SceneObject* object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

namespace {

engine::SceneObject& RootOf(engine::SceneObject& object) {
    engine::SceneObject* root = &object;
    while (root->Parent()) {
        root = root->Parent();
    }
    return *root;
}

// One enabled graphic that is a raycast target is enough. A screen that only draws does not count
// as being in front.
bool TakesTouches(const engine::SceneObject& root) {
    for (const engine::Graphic* graphic : root.GetComponentsInChildren<engine::Graphic>()) {
        if (graphic->raycastTarget && graphic->Enabled()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Compares the view's root canvas with those of the other active screen-space roots. A view whose
// root has no canvas has no place in that order, so the answer is false.
bool ScreenAbove(const engine::Component& view) {
    engine::SceneObject& mine = RootOf(view.Object());
    const engine::Canvas* own = mine.GetComponent<engine::Canvas>();
    if (!own) {
        return false;
    }
    for (engine::SceneObject* root : view.GetWorld().RootObjects()) {
        const engine::Canvas* canvas = root->GetComponent<engine::Canvas>();
        if (root == &mine || !canvas || !canvas->IsScreenSpace() || !root->ActiveInHierarchy()) {
            continue;
        }
        // NOTE: a screen hidden in this frame still counts: it was in front when the key came,
        // and its hide already switched its canvas off.
        if (!canvas->Enabled() && !root->MarkedForDestroy()) {
            continue;
        }
        // The sorting order decides first and the serial breaks ties. Against an own order of 5
        // and serial of 10, a canvas with 5 and 12 is above, one with 6 and 1 is above, and one
        // with 4 and 20 is not.
        const bool above =
            canvas->sortingOrder > own->sortingOrder ||
            (canvas->sortingOrder == own->sortingOrder && canvas->Serial() > own->Serial());
        if (above && TakesTouches(*root)) {
            return true;
        }
    }
    return false;
}

void RequestAnimation(EventDispatcher& dispatcher, engine::SceneObject* target,
                      AnimanionImageRectUIModel::AnimationType type, float duration,
                      engine::Ease ease, AnimanionImageRectUIModel::ActionType action) {
    // Without a target no event is raised, so callers may pass an optional object.
    if (target) {
        dispatcher.Dispatch(
            EventGlobal::E_UIAnimanionImageRectUI,
            AnimanionImageRectUIModel(target, type, duration, 0, ease, action,
                                      AnimanionImageRectUIModel::AnimatorState::None));
    }
}

// Hands the routine over once. On false nothing is changed, so a routine refused for want of an
// executor can still be started later.
bool DelayedClose::Start(IExecutor* executor) {
    if (routine_.Empty() || !executor) {
        return false;
    }
    started_ = executor->Execute(std::move(routine_));
    // A moved-from object's content is not certain, so it is reset; a second Start then finds it
    // empty and returns false.
    routine_ = {};
    return true;
}

bool DelayedClose::Stop(IExecutor* executor) {
    // Read before the fields are cleared, since the result tells whether there was a close to
    // stop.
    const bool existed = Exists();
    if (started_.Valid() && executor) {
        executor->StopExecution(started_);
    }
    routine_ = {};
    started_ = {};
    return existed;
}

// Falls back to the English text when there is no localisation service, too. With key "ok" and
// English "OK", an answer of "" or "ok" gives "OK"; a translation that equals its key is therefore
// replaced as well.
std::string LocalizedText(ILocalization* texts, std::string_view key, std::string_view english) {
    std::string text = texts ? texts->GetText(key, false) : std::string();
    // NOTE: a table without the key answers nothing or the key itself.
    return text.empty() || text == key ? std::string(english) : text;
}

} // namespace app
