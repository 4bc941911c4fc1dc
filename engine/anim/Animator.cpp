/*
 * Plays a controller's states on a scene object. Setup binds the controller once, resolving curve
 * targets, behaviours and event methods into vectors that run parallel to its states. Each Advance
 * then moves the clock, fires the events passed, poses the object, updates the behaviours and
 * takes at most one transition. Events and behaviours may switch state, disable the component or
 * bind another controller, so the steps check for this after calling out. Animators holds the
 * enabled instances and advances them in the Animate phase.
 */
#include "engine/anim/Animator.hpp"

#include "engine/anim/RegisterTypes.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/scene/SceneObject.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Value of a curve at clip time `t`, written to `out` (dims floats).
void Sample(const AnimCurve& c, float t, float* out) {
    size_t n = c.times.size();
    auto at = [&](size_t key, int d) { return c.values[key * c.dims + d]; };
    // The first key later than t. With keys at 0, 1 and 3 and t = 2, next is 2 and the blend
    // factor is (2 - 1) / (3 - 1) = 0.5. Of several keys at the same time the last one counts,
    // which makes a jump.
    size_t next =
        static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
    // Before the first key its value holds, and from the last key on that one holds; a stepped
    // curve keeps the latest key reached. The curve must have at least one key, which ParseCurve
    // ensures.
    if (next == 0 || next == n || c.step) {
        size_t key = next == 0 ? 0 : next - 1;
        for (int d = 0; d < c.dims; ++d) {
            out[d] = at(key, d);
        }
        return;
    }
    float t0 = c.times[next - 1], t1 = c.times[next];
    float f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
    for (int d = 0; d < c.dims; ++d) {
        out[d] = at(next - 1, d) + (at(next, d) - at(next - 1, d)) * f;
    }
}

} // namespace

void anim::RegisterAnimator() {
    TypeRegistry::Register<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed);
}

// Runs lazily from SetParam, Play and Advance, and rebuilds only when the controller pointer has
// changed. A rebuild puts the parameters back to their defaults and leaves no current state; the
// old state's exit hooks are not called.
void Animator::Setup() {
    if (setupFor_ == controller.get()) {
        return;
    }
    setupFor_ = controller.get();
    current_ = -1;
    params_.clear();
    bindings_.clear();
    behaviours_.clear();
    eventMethods_.clear();
    if (!controller) {
        return;
    }
    for (const AnimParam& p : controller->parameters) {
        params_.push_back(p.defaultValue);
    }
    for (const AnimState& st : controller->states) {
        auto& bs = bindings_.emplace_back();
        for (const AnimCurve& c : st.curves) {
            Binding b;
            // An empty path means the animator's own object.
            SceneObject* target = c.path.empty() ? &Object() : Object().FindChild(c.path);
            b.property = AnimProperties::Find(c.type, c.property);
            if (target && b.property) {
                b.object = target;
                if (b.property->needsComponent) {
                    b.component = b.property->find(*target);
                }
            }
            if (!b.object || (b.property && b.property->needsComponent && !b.component)) {
                PlatformLog::Warn("Animator " + Object().Name() + ": state " + st.name +
                                  " animates missing \"" + c.path + "\" " + c.property);
            }
            // Pushed even when nothing was found, because ApplyCurves pairs bindings with curves
            // by index.
            bs.push_back(std::move(b));
        }
        auto& hooks = behaviours_.emplace_back();
        for (const AnimBehaviourEntry& entry : st.behaviours) {
            auto behaviour = StateMachineBehaviour::Create(entry.type);
            if (!behaviour) {
                PlatformLog::Warn("Animator " + Object().Name() + ": unknown state behaviour " +
                                  entry.type);
                continue;
            }
            behaviour->Load(*entry.fields);
            hooks.push_back(std::move(behaviour));
        }
        // NOTE: events call their operation by name on every component; the names are looked
        // up now, so firing one is no string search.
        auto& events = eventMethods_.emplace_back(st.events.size());
        for (size_t e = 0; e < st.events.size(); ++e) {
            for (const auto& c : Object().Components()) {
                EventMethodFor(st.events[e], events[e], *c);
            }
        }
    }
}

// Finds the operation by component type in the event's own list and adds the type on first
// meeting. A type without the operation is stored with a null method, so its name search is not
// repeated either.
const MethodInfo* Animator::EventMethodFor(const AnimEvent& event, std::vector<EventMethod>& known,
                                           const Component& component) {
    const TypeInfo* type = component.Type();
    for (const EventMethod& m : known) {
        if (m.type == type) {
            return m.method;
        }
    }
    // A component of a type added to the object since the controller was bound.
    const MethodInfo* method = type ? type->FindMethod(event.function) : nullptr;
    known.push_back({type, method});
    return method;
}

int Animator::ParamIndex(std::string_view name) const {
    return controller ? controller->ParamIndex(name) : -1;
}

void Animator::SetParam(int index, float value) {
    // Binding comes first: otherwise a value set before the first Advance would be replaced by the
    // default when Setup ran. An unknown name arrives as index -1 and is ignored.
    Setup();
    if (index >= 0 && index < static_cast<int>(params_.size())) {
        params_[index] = value;
    }
}

void Animator::SetTrigger(std::string_view name) {
    SetParam(ParamIndex(name), 1);
}
void Animator::ResetTrigger(std::string_view name) {
    SetParam(ParamIndex(name), 0);
}
void Animator::SetBool(std::string_view name, bool value) {
    SetParam(ParamIndex(name), value ? 1.0f : 0.0f);
}
void Animator::SetInteger(std::string_view name, int value) {
    SetParam(ParamIndex(name), static_cast<float>(value));
}
void Animator::SetFloat(std::string_view name, float value) {
    SetParam(ParamIndex(name), value);
}

// Reading does not bind the controller, so before the first Setup this gives 0 and not the
// parameter's default.
float Animator::GetFloat(std::string_view name) const {
    int i = ParamIndex(name);
    return i >= 0 && i < static_cast<int>(params_.size()) ? params_[i] : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    return GetFloat(name) != 0;
}
int Animator::GetInteger(std::string_view name) const {
    return static_cast<int>(std::lround(GetFloat(name)));
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    Setup();
    int index = controller ? controller->StateIndex(state) : -1;
    if (index < 0) {
        PlatformLog::Warn("Animator " + Object().Name() + ": no state " + std::string(state));
        return false;
    }
    // Playing the state that is already current leaves it and enters it afresh, hooks included.
    Exit();
    Enter(index, normalizedTime);
    return true;
}

const std::string* Animator::CurrentStateName() const {
    if (!controller) {
        return nullptr;
    }
    // Before anything runs the default state is reported, as the next Advance will enter it.
    int s = Running() ? current_ : controller->defaultState;
    return &controller->states[s].name;
}

bool Animator::IsInState(std::string_view state) const {
    const std::string* n = CurrentStateName();
    return n && *n == state;
}

AnimatorStateInfo Animator::Info() const {
    AnimatorStateInfo info;
    if (!controller) {
        return info;
    }
    int s = Running() ? current_ : controller->defaultState;
    const AnimState& st = controller->states[s];
    info.name = &st.name;
    info.length = st.length;
    info.loop = st.loop;
    // Not wrapped for loops: 2.5 means halfway through the third pass.
    info.normalizedTime = Running() ? time_ / st.length : 0;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    return Info();
}

// Calls the exit hooks but leaves current_ as it is; the callers change it afterwards. After a
// controller swap Running() is false, so no hooks are called.
void Animator::Exit() {
    if (!Running()) {
        return;
    }
    int leaving = current_;
    AnimatorStateInfo info = Info();
    for (auto& b : behaviours_[leaving]) {
        b->OnStateExit(*this, info);
    }
}

void Animator::Enter(int state, float normalizedTime) {
    const AnimState& st = controller->states[state];
    current_ = state;
    time_ = normalizedTime * st.length;
    // A loop wraps and any other state stops at its end: with length 2 and time 5, the curves are
    // read at 1 or at 2. The first pose is applied before the enter hooks, so they see the object
    // already in the new state.
    ApplyCurves(st, st.loop ? std::fmod(time_, st.length) : std::min(time_, st.length));
    AnimatorStateInfo info = Info();
    for (auto& b : behaviours_[state]) {
        b->OnStateEnter(*this, info);
        // The hook moved to another state, and that nested Enter has already called the new
        // state's hooks.
        if (current_ != state) {
            return;
        }
    }
}

void Animator::ApplyCurves(const AnimState& st, float localTime) {
    // The bindings are taken from current_, so it must already be the index of st; Enter sets it
    // before calling here.
    const auto& bs = bindings_[current_];
    // Room for the four floats of a colour; a property with more dims needs a larger array.
    float v[4];
    for (size_t i = 0; i < st.curves.size(); ++i) {
        const Binding& b = bs[i];
        SceneObject* o = b.object.Get();
        // Targets destroyed since Setup and curves that never resolved are left out, while the
        // rest of the clip goes on.
        if (!o || !b.property || (b.property->needsComponent && !b.component)) {
            continue;
        }
        Sample(st.curves[i], localTime, v);
        b.property->set(*o, b.component.Get(), v);
    }
}

void Animator::FireEvents(const AnimState& st, float from, float to) {
    // A step that does not move time forward, as with zero or negative speed, fires nothing.
    if (st.events.empty() || to <= from) {
        return;
    }
    int state = current_;
    const AnimatorController* bound = setupFor_;
    float len = st.length;
    // NOTE: a looping state fires its events once per pass; at most a few passes per frame.
    long first = st.loop ? static_cast<long>(std::floor(from / len)) : 0;
    // Each pass shifts the half-open window [from, to) into clip time. With length 2, from 3.5 and
    // to 4.5, pass 1 covers 1.5 to 2.5 and pass 2 covers -0.5 to 0.5, so events at 1.8 and 0.2
    // both fire, in that order.
    long last = st.loop ? static_cast<long>(std::floor(to / len)) : 0;
    // At most five passes are walked, so a very long frame drops the events of the passes beyond
    // them.
    last = std::min(last, first + 4);
    for (long k = first; k <= last; ++k) {
        float lo = from - static_cast<float>(k) * len;
        float hi = to - static_cast<float>(k) * len;
        for (size_t ei = 0; ei < st.events.size(); ++ei) {
            const AnimEvent& e = st.events[ei];
            bool endEvent = !st.loop && e.time >= len && from < len && to >= len;
            if (!((e.time >= lo && e.time < hi) || endEvent)) {
                continue;
            }
            // Walked by index with the size read each time, because a handler may add components
            // and move the list's storage.
            for (size_t i = 0; i < Object().Components().size(); ++i) {
                Component* c = Object().Components()[i].get();
                if (c->Destroyed()) {
                    continue;
                }
                if (const MethodInfo* m = EventMethodFor(e, eventMethods_[state][ei], *c)) {
                    m->call(*c, e.arg);
                    // This must come before any further use of st or eventMethods_: they belong to
                    // the old controller, and the new one may have the same state index.
                    if (setupFor_ != bound) {
                        return; // the handler bound another controller
                    }
                }
            }
            // Checked after the component loop, so the event still reaches the remaining
            // components even if one of them switched state.
            if (current_ != state || !IsActiveAndEnabled()) {
                return;
            }
        }
    }
}

// All conditions must hold, and an empty list holds, which lets a transition depend on exit time
// alone. Equals compares floats exactly; values from SetInteger are exact up to 2^24.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = params_[c.param];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If:
            ok = v != 0;
            break;
        case ConditionMode::IfNot:
            ok = v == 0;
            break;
        case ConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case ConditionMode::NotEqual:
            ok = v != c.threshold;
            break;
        case ConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case ConditionMode::Less:
            ok = v < c.threshold;
            break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool Animator::TryTransitions(const std::vector<AnimTransition>& list, float normalized,
                              bool anyState) {
    for (const AnimTransition& t : list) {
        // Without this, an any-state transition would restart its own target on each step while
        // its conditions held.
        if (anyState && t.to == current_) {
            continue;
        }
        // The time is unwrapped, so in a looping state an exit time of 0.9 stays passed from the
        // first pass on and is not waited for again in later passes.
        if (t.hasExitTime && normalized < t.exitTime) {
            continue;
        }
        if (!ConditionsHold(t)) {
            continue;
        }
        // Only the transition taken uses up its triggers; a trigger whose other conditions fail
        // stays set. Clearing comes before the hooks, so a trigger set by a hook survives.
        for (const AnimCondition& c : t.conditions) {
            if (controller->parameters[c.param].type == AnimParamType::Trigger) {
                params_[c.param] = 0;
            }
        }
        Exit();
        Enter(t.to, t.offset);
        return true;
    }
    return false;
}

void Animator::Advance(float dt) {
    Setup();
    if (!controller) {
        return;
    }
    if (current_ < 0) {
        // The step continues after entering, so the first frame already moves the clip on by dt.
        Enter(controller->defaultState, 0);
    }
    int state = current_;
    const AnimState& st = controller->states[state];
    float from = time_;
    time_ += dt * speed * st.speed;
    // Events fire before the pose is applied, so a handler that switches state keeps the old
    // state's later pose from overwriting the new one.
    FireEvents(st, from, time_);
    if (current_ != state || !IsActiveAndEnabled()) {
        return;
    }
    ApplyCurves(st, st.loop ? std::fmod(time_, st.length) : std::min(time_, st.length));
    AnimatorStateInfo info = Info();
    for (auto& b : behaviours_[state]) {
        b->OnStateUpdate(*this, info);
        if (current_ != state || !IsActiveAndEnabled()) {
            return;
        }
    }
    float normalized = time_ / st.length;
    // The state's own transitions go before the any-state ones, and within a list the earlier
    // entry wins.
    if (!TryTransitions(st.transitions, normalized, false)) {
        TryTransitions(controller->anyState, normalized, true);
    }
}

void Animator::OnEnable() {
    // The parameters keep their values, since Setup does nothing while the controller is the same.
    current_ = -1;
    GetWorld().GetService<Animators>().Add(this);
}

void Animator::OnDisable() {
    // The exit hooks need current_ to be set still, so this goes before the reset. Afterwards the
    // behaviours of all states, not just the current one, get OnDisable.
    Exit();
    current_ = -1;
    for (auto& state : behaviours_) {
        for (auto& b : state) {
            b->OnDisable(*this);
        }
    }
    if (auto* s = GetWorld().FindService<Animators>()) {
        s->Remove(this);
    }
}

Animators::Animators(World& world) : world_(world) {
    world_.AddSystem(this);
}

Animators::~Animators() {
    world_.RemoveSystem(this);
}

void Animators::Add(Animator* animator) {
    list_.emplace_back(animator);
}

// During a walk the entry is only cleared, because erasing would shift the indices RunPhase is
// using; RunPhase erases the cleared entries when it finishes.
void Animators::Remove(Animator* animator) {
    for (auto& r : list_) {
        if (r.Raw() == animator) {
            r = nullptr;
        }
    }
    if (!walking_) {
        std::erase_if(list_, [](const Ref<Animator>& r) { return !r; });
    }
}

void Animators::RunPhase(FramePhase phase) {
    if (phase != FramePhase::Animate) {
        return;
    }
    walking_ = true;
    float dt = world_.GetTime().deltaTime;
    // The count is taken once, so an animator enabled during the walk waits for the next frame.
    for (size_t i = 0, n = list_.size(); i < n; ++i) {
        if (Animator* a = list_[i].Get(); a && a->IsActiveAndEnabled()) {
            a->Advance(dt);
        }
    }
    walking_ = false;
    std::erase_if(list_, [](const Ref<Animator>& r) { return !r; });
}

} // namespace engine
