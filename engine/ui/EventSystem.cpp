/*
 * Finds the graphics under a screen point and turns mouse and touch input into calls on widget
 * handlers. In each input phase it lays out the canvases, then feeds every touch, or the mouse
 * when there are none, through RoutePointer. A press raycasts, picks its targets by walking up
 * from the front-most hit, and keeps them in the Pointer record, so later drags and the release go
 * to the objects pressed rather than those now under the pointer. The hits_ buffer is shared by
 * routing and IsPointerOverUI, so its contents last only until the next raycast.
 */
#include "engine/ui/EventSystem.hpp"

#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>

namespace engine {
namespace {

bool Live(const Component& c) {
    return !c.Destroyed() && c.IsActiveAndEnabled();
}

// The first object from `from` up its parents with a live component of type H.
template <typename H> SceneObject* FindHandler(SceneObject* from) {
    // Starting at the hit object itself lets a press on a label reach the button that holds it.
    for (SceneObject* o = from; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (Live(*c) && dynamic_cast<H*>(c.get())) {
                return o;
            }
        }
    }
    return nullptr;
}

// Calls every live handler of type H on the object.
template <typename H, typename Fn> void Execute(SceneObject* object, Fn call) {
    if (!object || object->Destroyed()) {
        return;
    }
    // Handlers are gathered before the first call, because a call may add or remove components and
    // upset a loop over them.
    std::vector<H*> handlers;
    for (const auto& c : object->Components()) {
        if (Live(*c)) {
            if (auto* h = dynamic_cast<H*>(c.get())) {
                handlers.push_back(h);
            }
        }
    }
    // The reference tests false once the object is gone, and it is tested before the component
    // pointer is touched.
    Ref<SceneObject> guard(object);
    for (H* h : handlers) {
        // NOTE: a handler may destroy the object or its components at once; check each time.
        auto* comp = dynamic_cast<Component*>(h);
        if (!guard || comp->Destroyed() || !comp->IsActiveAndEnabled()) {
            continue;
        }
        call(*h);
    }
}

} // namespace

EventSystem::EventSystem(World& world) : world_(world), input_(world.GetService<Input>()) {
    // NOTE: input first, so that its system samples before we route.
    hits_.reserve(32);
    pointers_.reserve(10);
    world_.AddSystem(this);
}

EventSystem::~EventSystem() {
    world_.RemoveSystem(this);
}

Vec2 EventSystem::ScreenSize() const {
    const Screen& s = world_.GetService<Screen>();
    return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

void EventSystem::AddCanvas(Canvas* canvas) {
    // Adding a canvas twice keeps one entry, so it is not hit-tested twice.
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) {
        canvases_.push_back(canvas);
    }
}

void EventSystem::RemoveCanvas(Canvas* canvas) {
    std::erase(canvases_, canvas);
}

void EventSystem::UpdateLayout() {
    Vec2 size = ScreenSize();
    for (Canvas* c : canvases_) {
        c->Layout(size);
    }
}

// Rebuilds the shared sorted_ list on each call; the returned reference shows the newest result,
// not a snapshot.
const std::vector<Canvas*>& EventSystem::SortedCanvases() {
    sorted_.clear();
    for (Canvas* c : canvases_) {
        // A canvas inside another is drawn with it.
        SceneObject* parent = c->Object().Parent();
        if (c->IsScreenSpace() && !(parent && parent->GetComponentInParent<Canvas>())) {
            sorted_.push_back(c);
        }
    }
    // Render mode outranks sortingOrder: a camera canvas with order 10 still comes before an
    // overlay with order 0. Serials settle ties, since std::sort alone doesn't keep equal elements
    // in order.
    std::sort(sorted_.begin(), sorted_.end(), [](const Canvas* a, const Canvas* b) {
        bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay;
        bool bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
        if (ao != bo) {
            return !ao; // camera canvases lie in the camera's picture, under every overlay
        }
        if (a->sortingOrder != b->sortingOrder) {
            return a->sortingOrder < b->sortingOrder;
        }
        return a->Serial() < b->Serial();
    });
    return sorted_;
}

// Appends hits front to back by visiting children before their parent and later siblings before
// earlier ones. toScreen maps this object's own space to the screen, and blocked carries down what
// the groups above decided.
void EventSystem::CollectHits(SceneObject& object, Canvas& canvas, const Affine2& toScreen,
                              Vec2 point, bool blocked, std::vector<RaycastResult>& out) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    if (const CanvasGroup* g = object.GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled()) {
        // A group can only add blocking; one further down can't lift what a parent group set.
        blocked = blocked || !g->blocksRaycasts;
    }
    const auto& children = object.Children();
    for (size_t i = children.size(); i-- > 0;) {
        // A child without a RectTransform passes its parent's map on unchanged.
        const RectTransform* crt = children[i]->GetComponent<RectTransform>();
        CollectHits(*children[i], canvas, crt ? toScreen * ParentFromLocal(*crt) : toScreen, point,
                    blocked, out);
    }
    if (blocked) {
        return;
    }
    Graphic* g = object.GetComponent<Graphic>();
    if (!g || !g->raycastTarget || !Live(*g)) {
        return;
    }
    RectTransform* rt = g->GetRectTransform();
    // The point is taken into the graphic's own space, so rotated and scaled rectangles are tested
    // along their own axes.
    if (rt && rt->GetRect().Contains(toScreen.Inverse().Apply(point))) {
        out.push_back({&object, g, &canvas, 0, point});
    }
}

// Layout comes first because RootToScreen depends on the scale and size it sets.
void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& out) {
    out.clear();
    UpdateLayout();
    const auto& sorted = SortedCanvases();
    // The list is in drawing order, so walking it backwards yields the front-most canvas first.
    for (size_t i = sorted.size(); i-- > 0;) {
        Canvas* c = sorted[i];
        if (Live(*c)) {
            CollectHits(c->Object(), *c, c->RootToScreen(), screenPoint, false, out);
        }
    }
    // World-space canvases lie behind every screen; nearer sorting orders first.
    worldCanvases_.clear();
    for (Canvas* c : canvases_) {
        if (!c->IsScreenSpace() && Live(*c)) {
            worldCanvases_.push_back(c);
        }
    }
    // The stable sort leaves canvases of equal order as they stand in canvases_.
    std::stable_sort(
        worldCanvases_.begin(), worldCanvases_.end(),
        [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    Affine2 m;
    for (Canvas* c : worldCanvases_) {
        // Without a projector, world-space canvases give no hits.
        if (worldProjector_ && worldProjector_(*c, screenPoint, m)) {
            CollectHits(c->Object(), *c, m, screenPoint, false, out);
        }
    }
    // Depth is the final index over all canvases, so it can be set only after everything is
    // collected.
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].depth = static_cast<int>(i);
    }
}

bool EventSystem::IsPointerOverUI(Vec2 screenPoint) {
    RaycastAll(screenPoint, hits_);
    return !hits_.empty();
}

int EventSystem::LocateCaret(const Text& text, Vec2 screenPoint) const {
    // Without a locator the caret goes to the end of the text, counted in bytes.
    return caretLocator_ ? caretLocator_(text, screenPoint) : static_cast<int>(text.text.size());
}

// Finds the record for an id or adds one. The reference holds until another pointer is added,
// which may move the vector's storage.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& p : pointers_) {
        if (p.id == id) {
            return p;
        }
    }
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

void EventSystem::RunPhase(FramePhase phase) {
    if (phase != FramePhase::Input) {
        return;
    }
    // Layout runs even with routing off, so canvases keep following the screen size.
    UpdateLayout();
    if (!routing_) {
        return;
    }
    // While there are touches the mouse is not routed, so one contact can't press twice through
    // both. The mouse uses id -1.
    if (input_.TouchCount() > 0) {
        for (const Touch& t : input_.Touches()) {
            bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            RoutePointer(PointerFor(t.fingerId), t.phase == TouchPhase::Began, up, t.position);
        }
        return;
    }
    Vec3 m = input_.MousePosition();
    RoutePointer(PointerFor(-1), input_.GetMouseButtonDown(0), input_.GetMouseButtonUp(0),
                 {m.x, m.y});
}

void EventSystem::RoutePointer(Pointer& p, bool down, bool up, Vec2 position) {
    // The first sighting of a pointer has no earlier position, so its delta is zero.
    Vec2 delta = p.seen ? position - p.position : Vec2{};
    p.position = position;
    p.seen = true;
    PointerEventData e;
    e.pointerId = p.id;
    e.position = position;
    e.delta = delta;

    if (down) {
        RaycastAll(position, hits_);
        // The object is read out before any handler runs, since a handler that raycasts through
        // IsPointerOverUI overwrites hits_.
        SceneObject* hit = hits_.empty() ? nullptr : hits_.front().object;
        p.pressed = true;
        p.pressPosition = position;
        e.pressPosition = position;
        SceneObject* downTarget = FindHandler<PointerDownHandler>(hit);
        SceneObject* clickTarget = FindHandler<PointerClickHandler>(hit);
        // If nothing handles the down, the click target stands in, so it can still receive the
        // release.
        p.press = Ref<SceneObject>(downTarget ? downTarget : clickTarget);
        p.click = Ref<SceneObject>(clickTarget);
        p.drag = Ref<SceneObject>(FindHandler<DragHandler>(hit));
        // Selection moves on the press, before handlers run; pressing where no Selectable is found
        // clears it.
        selected_ = Ref<SceneObject>(FindHandler<Selectable>(hit));
        e.pointerPress = p.press.Get();
        Execute<PointerDownHandler>(downTarget, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    } else if (p.pressed && (delta.x != 0 || delta.y != 0)) {
        e.pressPosition = p.pressPosition;
        e.pointerPress = p.press.Get();
        Execute<DragHandler>(p.drag.Get(), [&](DragHandler& h) { h.OnDrag(e); });
    }

    // Not an else branch: a press and release in the same frame run both parts and can still
    // click.
    if (up && p.pressed) {
        p.pressed = false;
        e.pressPosition = p.pressPosition;
        e.pointerPress = p.press.Get();
        Execute<PointerUpHandler>(p.press.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        // Raycasts again because the pointer may have moved or the release handler changed the UI.
        // The click counts only if the hit leads to the same handler object as on the press.
        RaycastAll(position, hits_);
        SceneObject* hit = hits_.empty() ? nullptr : hits_.front().object;
        SceneObject* clickTarget = p.click.Get();
        if (clickTarget && FindHandler<PointerClickHandler>(hit) == clickTarget) {
            Execute<PointerClickHandler>(clickTarget,
                                         [&](PointerClickHandler& h) { h.OnPointerClick(e); });
        }
        // Dropping the targets keeps the next press from inheriting them.
        p.press = p.click = p.drag = nullptr;
    }
}

} // namespace engine
