/*
 * Creates one child object per image target from a template, hands each its image path, and
 * attaches them to the tracker when it is announced. Paths come from a fixed list and from two
 * numbered patterns. LoadView creates the targets and adds the listeners before it asks for the
 * tracker, because the answer may come back within that Dispatch call and must find both in place.
 * A clear event empties the targets but leaves the targets themselves.
 */
#include "app/ar/EasyARMarkerTargetView.hpp"

#include "app/ar/ImageTargetController.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "app/core/Log.hpp"
#include "app/core/MediationBinder.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <charconv>

namespace app {

void ar::RegisterEasyARMarkerTargetView() {
    engine::TypeRegistry::Register<EasyARMarkerTargetView>("EasyARMarkerTargetView")
        .Field("imageTargetPrefab", &EasyARMarkerTargetView::imageTargetPrefab)
        .Field("markersPaths", &EasyARMarkerTargetView::markersPaths)
        .Field("packPathFormat_1", &EasyARMarkerTargetView::packPathFormat_1)
        .Field("pack1Count", &EasyARMarkerTargetView::pack1Count)
        .Field("packPathFormat_2", &EasyARMarkerTargetView::packPathFormat_2)
        .Field("pack2Count", &EasyARMarkerTargetView::pack2Count);
    MediationRegistry::Register<EasyARMarkerTargetView, EasyARMarkerTargetMediator>(
        "EasyARMarkerTargetView", "EasyARMarkerTargetMediator");
}

// Replaces each {0} or {0:Dn} in the pattern with the number, padded with zeros to n digits. For
// marker{0:D3}.jpg and 7, open is 6 and close 11, shot is :D3, and two zeros go before the digit:
// marker007.jpg.
std::string EasyARMarkerTargetView::FormatPath(std::string_view pattern, int number) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        size_t open = pattern.find("{0", i);
        size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
        // A pattern with no further placeholder, or with one left unclosed, has its rest copied as
        // it stands.
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, open - i));
        std::string_view shot = pattern.substr(open + 2, close - open - 2);
        int width = 0;
        if (shot.size() > 2 && (shot[0] == ':') && (shot[1] == 'D' || shot[1] == 'd')) {
            // A width that cannot be read stays 0, which means no padding; the clamp limits how
            // many zeros a pattern can ask for.
            std::from_chars(shot.data() + 2, shot.data() + shot.size(), width);
            width = std::clamp(width, 0, MaxPathWidth);
        }
        std::string digits = std::to_string(number < 0 ? -number : number);
        if (number < 0) {
            out.push_back('-');
        }
        // The sign is not counted in the width, so -5 with D3 gives -005.
        if (static_cast<int>(digits.size()) < width) {
            out.append(static_cast<size_t>(width) - digits.size(), '0');
        }
        out.append(digits);
        i = close + 1;
    }
    return out;
}

void EasyARMarkerTargetView::AddTarget(const std::string& path) {
    // imageTargetPrefab must be set, which LoadView checks first. The new object is made under
    // this one, where the later searches through the children find it.
    engine::SceneObject* target = engine::Instantiate(GetWorld(), *imageTargetPrefab, &Object());
    if (!target) {
        return;
    }
    if (auto* controller = target->GetComponent<ImageTargetController>()) {
        controller->SetDataSource(device::TargetPathKind::StreamingAssets, path);
    }
}

void EasyARMarkerTargetView::LoadView() {
    if (imageTargetPrefab) {
        for (const std::string& p : markersPaths) {
            AddTarget(p);
        }
        auto bounded = [](int count, const char* field) {
            if (count > MaxPackCount) {
                Log::Warning(std::string("EasyARMarkerTargetView: ") + field + " " +
                             std::to_string(count) + " is more than " +
                             std::to_string(MaxPackCount) + "; the first " +
                             std::to_string(MaxPackCount) + " are added");
            }
            return std::min(count, MaxPackCount);
        };
        // Numbers start at 1, so a count of 3 adds 1, 2 and 3, while zero or a negative count adds
        // none. The bound is worked out once, in the loop's initialiser, so its warning is logged
        // once and not per target.
        for (int i = 1, n = bounded(pack1Count, "pack1Count"); i <= n; ++i) {
            AddTarget(FormatPath(packPathFormat_1, i));
        }
        for (int j = 1, n = bounded(pack2Count, "pack2Count"); j <= n; ++j) {
            AddTarget(FormatPath(packPathFormat_2, j));
        }
    }
    if (dispatcher) {
        dispatcher->AddListener(EventGlobal::E_EasyARImageTrackerCreated, this,
                                &EasyARMarkerTargetView::OnImageTrackerCreated);
        dispatcher->AddListener(EventGlobal::E_ClearEasyARTargets, this,
                                &EasyARMarkerTargetView::OnClearARContent);
        dispatcher->Dispatch(EventGlobal::E_EasyARGetImageTracker);
    }
}

void EasyARMarkerTargetView::RemoveView() {
    if (dispatcher) {
        dispatcher->RemoveListener(EventGlobal::E_EasyARImageTrackerCreated, this,
                                   &EasyARMarkerTargetView::OnImageTrackerCreated);
        dispatcher->RemoveListener(EventGlobal::E_ClearEasyARTargets, this,
                                   &EasyARMarkerTargetView::OnClearARContent);
    }
}

// This can arrive more than once, as the camera view announces its tracker on loading and on each
// request, so a target may be attached to the same tracker again.
void EasyARMarkerTargetView::OnImageTrackerCreated(const EventRecord& eventData) {
    if (!eventData.data) {
        return;
    }
    imageTracker = eventData.data.Get<ImageTrackerBehaviour>();
    ImageTrackerBehaviour* tracker = imageTracker.Get();
    if (!tracker) {
        return;
    }
    for (ImageTargetController* c : Object().GetComponentsInChildren<ImageTargetController>(true)) {
        c->AttachTo(tracker);
    }
}

void EasyARMarkerTargetView::OnClearARContent() {
    engine::World& world = GetWorld();
    for (ImageTargetController* c : Object().GetComponentsInChildren<ImageTargetController>(true)) {
        engine::SceneObject& target = c->Object();
        // Counting down keeps the remaining indices right even if Destroy takes the child out of
        // the list at once.
        for (int i = target.ChildCount() - 1; i >= 0; --i) {
            world.Destroy(target.Child(i));
        }
    }
}

void EasyARMarkerTargetMediator::OnRegister() {
    BaseMediator::OnRegister();
    if (view) {
        view->LoadView();
    }
}

void EasyARMarkerTargetMediator::OnRemove() {
    // Undone in the reverse order of OnRegister: the view's listeners go first, then the base
    // class.
    if (view) {
        view->RemoveView();
    }
    BaseMediator::OnRemove();
}

} // namespace app
