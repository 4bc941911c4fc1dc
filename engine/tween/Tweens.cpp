/*
 * Runs tweens from creation to reuse. The factories share Create, which takes a Tween from the
 * free list or the pool and makes it active. Advance waits out the delay, has Capture read the
 * start value, then has Apply write each eased value. Killing or finishing only marks a tween
 * dead; Compact recycles it, and never during a walk. The pool keeps each Tween object for the
 * life of the service, so an old reference may come to describe another tween, while ids are not
 * reused.
 */
#include "engine/tween/Tweens.hpp"

#include "engine/base/Assert.hpp"
#include "engine/base/Random.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Brings an angle difference into -180..180: 340 becomes -20 and -340 becomes 20. fmod keeps the
// sign, so both sides need a correction.
float WrapDelta(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) {
        d -= 360;
    } else if (d < -180) {
        d += 360;
    }
    return d;
}

// Needs a live owner. Advance checks TargetAlive before it calls Capture or Apply.
Transform& TransformOf(Ref<Component>& owner) {
    return owner.Get()->GetTransform();
}

} // namespace

// Mirrors the elapsed run so the value does not jump. With duration 2 and run 0.5, the run becomes
// 1.5; progress 0.75 read backwards is 0.25, the same place as before.
Tween& Tween::PlayBackwards() {
    if (started_) {
        float run = std::clamp(elapsed_ - delay_, 0.0f, duration_);
        elapsed_ = delay_ + (duration_ - run);
    }
    backwards_ = !backwards_;
    return *this;
}

// Clears every setting of the previous use. The keys must be moved out before the assignment,
// which would replace their buffer.
void Tween::Reset() {
    // NOTE: keeps the capacity of the shake keys so a reused tween does not allocate for them.
    std::vector<Vec3> keys = std::move(keys_);
    keys.clear();
    *this = Tween{};
    keys_ = std::move(keys);
}

bool Tween::Capture(Random& random) {
    if (!TargetAlive()) {
        return false;
    }
    switch (kind_) {
    case TweenKind::AnchorPos:
        from_ = {rect_->anchoredPosition.x, rect_->anchoredPosition.y, 0, 0};
        break;
    case TweenKind::Scale: {
        Vec3 s = TransformOf(owner_).localScale;
        from_ = {s.x, s.y, s.z, 0};
        break;
    }
    case TweenKind::Rotation:
    case TweenKind::ShakeRotation: {
        Vec3 e = TransformOf(owner_).LocalEulerAngles();
        from_ = {e.x, e.y, e.z, 0};
        // Rewrites the end relative to the start: from 350 to 10 becomes 350 to 370, a turn of 20
        // degrees. This must wait until the start angles are known.
        if (kind_ == TweenKind::Rotation && rotateMode_ == RotateMode::Normal) {
            for (int i = 0; i < 3; ++i) {
                to_[i] = from_[i] + WrapDelta(to_[i] - from_[i]);
            }
        }
        break;
    }
    case TweenKind::Color:
    case TweenKind::Alpha: {
        Color c = color_.get();
        from_ = {c.r, c.g, c.b, c.a};
        break;
    }
    case TweenKind::Float:
        from_[0] = getFloat_();
        break;
    }
    if (kind_ == TweenKind::ShakeRotation) {
        // Alternating keys of shrinking (fade-out) or equal size, each scaled by a random
        // factor; the last key is the start angles again.
        // NOTE: capped, so a very long shake slows down rather than growing without bound.
        constexpr float MaxKeys = 256;
        // At least one shake, so the list holds three keys or more. Vibrato 10 over 0.5 seconds
        // gives 5 shakes and 7 keys.
        int count = static_cast<int>(std::clamp(std::round(vibrato_ * duration_), 1.0f, MaxKeys));
        float spread = std::clamp(std::fabs(randomness_), 0.0f, 180.0f);
        keys_.clear();
        keys_.push_back({});
        for (int i = 0; i < count; ++i) {
            // With 5 shakes the fade runs 1, 0.8, 0.6, 0.4, 0.2.
            float fade = fadeOut_ ? static_cast<float>(count - i) / count : 1.0f;
            float sign = i % 2 == 0 ? 1.0f : -1.0f;
            // Randomness 0 gives a factor of 1. Spreads above 90 can make the cosine negative and
            // flip a shake's direction.
            float factor = std::cos(random.Range(-spread, spread) * Deg2Rad);
            keys_.push_back(strength_ * (sign * fade * factor));
        }
        keys_.push_back({});
    }
    return true;
}

void Tween::Apply(float e) {
    // Back and Elastic pass values outside 0..1, which carry the result beyond the end points.
    auto lerp = [&](int i) { return from_[i] + (to_[i] - from_[i]) * e; };
    switch (kind_) {
    case TweenKind::AnchorPos:
        rect_->anchoredPosition = {lerp(0), lerp(1)};
        break;
    case TweenKind::Scale:
        TransformOf(owner_).localScale = {lerp(0), lerp(1), lerp(2)};
        break;
    case TweenKind::Rotation:
        TransformOf(owner_).SetLocalEulerAngles({lerp(0), lerp(1), lerp(2)});
        break;
    case TweenKind::Color:
        color_.set({lerp(0), lerp(1), lerp(2), lerp(3)});
        break;
    case TweenKind::Alpha: {
        // The colour is read afresh so that only alpha changes and another writer's red, green and
        // blue survive.
        Color c = color_.get();
        c.a = from_[3] + (to_[3] - from_[3]) * e;
        color_.set(c);
        break;
    }
    case TweenKind::Float:
        setFloat_(lerp(0));
        break;
    case TweenKind::ShakeRotation: {
        // Clamped because it becomes an index, unlike in the other kinds. With 7 keys, e = 0.25
        // gives 1.5, halfway between keys 1 and 2. The cap on i keeps i + 1 valid at e = 1.
        float pos = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(keys_.size() - 1);
        size_t i = std::min(static_cast<size_t>(pos), keys_.size() - 2);
        Vec3 offset = Vec3::Lerp(keys_[i], keys_[i + 1], pos - static_cast<float>(i));
        TransformOf(owner_).SetLocalEulerAngles(Vec3{from_[0], from_[1], from_[2]} + offset);
        break;
    }
    }
}

Tweens::Tweens(World& world) : world_(world) {
    world_.AddSystem(this);
}

// Unregisters from the world, which must therefore still exist here.
Tweens::~Tweens() {
    world_.RemoveSystem(this);
}

// Returns a tween with its defaults set, already active but untouched until a later Advance, so
// the caller can still configure it. A negative duration counts as 0.
Tween& Tweens::Create(TweenKind kind, Component* owner, const void* key, float duration) {
    Tween* t = nullptr;
    if (!free_.empty()) {
        t = free_.back();
        free_.pop_back();
        t->Reset();
    } else {
        // Held by unique_ptr so that the raw pointers in the lists stay valid when the pool grows.
        pool_.push_back(std::make_unique<Tween>());
        t = pool_.back().get();
    }
    t->id_ = nextId_++;
    t->kind_ = kind;
    t->duration_ = std::max(0.0f, duration);
    t->key_ = key;
    if (owner) {
        t->owner_ = Ref<Component>(owner);
        t->hasOwner_ = true;
    }
    active_.push_back(t);
    ++activeCount_;
    return *t;
}

Tween& Tweens::AnchorPos(RectTransform& rect, Vec2 end, float duration) {
    Tween& t = Create(TweenKind::AnchorPos, &rect, &rect, duration);
    t.rect_ = &rect;
    t.to_ = {end.x, end.y, 0, 0};
    return t;
}

Tween& Tweens::Scale(Component& target, float end, float duration) {
    Tween& t = Create(TweenKind::Scale, &target, &target, duration);
    t.to_ = {end, end, end, 0};
    return t;
}

Tween& Tweens::Rotate(Component& target, Vec3 endEuler, float duration, RotateMode mode) {
    Tween& t = Create(TweenKind::Rotation, &target, &target, duration);
    t.rotateMode_ = mode;
    t.to_ = {endEuler.x, endEuler.y, endEuler.z, 0};
    return t;
}

Tween& Tweens::ColorTo(Component& target, ColorAccess access, Color end, float duration) {
    Tween& t = Create(TweenKind::Color, &target, &target, duration);
    t.color_ = std::move(access);
    t.to_ = {end.r, end.g, end.b, end.a};
    return t;
}

Tween& Tweens::Alpha(Component& target, ColorAccess access, float end, float duration) {
    Tween& t = Create(TweenKind::Alpha, &target, &target, duration);
    t.color_ = std::move(access);
    t.to_ = {0, 0, 0, end};
    return t;
}

Tween& Tweens::Float(Component* owner, std::function<float()> get, std::function<void(float)> set,
                     float end, float duration) {
    // Without an owner the key is null and the tween always counts as alive, so whatever the two
    // functions use must outlive it.
    Tween& t = Create(TweenKind::Float, owner, owner, duration);
    t.getFloat_ = std::move(get);
    t.setFloat_ = std::move(set);
    t.to_[0] = end;
    return t;
}

Tween& Tweens::ShakeRotation(Component& target, float duration, Vec3 strength, int vibrato,
                             float randomness, bool fadeOut) {
    Tween& t = Create(TweenKind::ShakeRotation, &target, &target, duration);
    t.strength_ = strength;
    t.vibrato_ = vibrato;
    t.randomness_ = randomness;
    t.fadeOut_ = fadeOut;
    return t;
}

int Tweens::Kill(const void* target) {
    // Floats without an owner have a null key, and a null target would otherwise match all of
    // them.
    if (!target) {
        return 0;
    }
    int killed = 0;
    for (Tween* t : active_) {
        if (!t->dead_ && t->key_ == target) {
            t->dead_ = true;
            ++killed;
        }
    }
    activeCount_ -= killed;
    dirty_ = dirty_ || killed > 0;
    // During a walk the list must keep its order and length, so Advance compacts afterwards.
    if (!walking_) {
        Compact();
    }
    return killed;
}

void Tweens::Kill(TweenHandle handle) {
    for (Tween* t : active_) {
        // Ids start at 1, so a default handle matches nothing.
        if (!t->dead_ && t->id_ == handle.id) {
            t->dead_ = true;
            --activeCount_;
            dirty_ = true;
        }
    }
    if (!walking_) {
        Compact();
    }
}

const Tween* Tweens::Find(TweenHandle handle) const {
    for (const Tween* t : active_) {
        if (!t->dead_ && t->id_ == handle.id) {
            return t;
        }
    }
    return nullptr;
}

bool Tweens::IsActive(TweenHandle handle) const {
    return Find(handle) != nullptr;
}

int Tweens::CountFor(const void* target) const {
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), [&](const Tween* t) {
        return !t->dead_ && t->key_ == target;
    }));
}

void Tweens::Advance(float dt) {
    // A nested walk would end by compacting the list that the outer loop is still indexing.
    PB_ASSERT(!walking_, "tweens do not advance inside a tween callback");
    walking_ = true;
    // NOTE: tweens created by a callback during this walk start on the next frame.
    for (size_t i = 0, n = active_.size(); i < n; ++i) {
        Tween* t = active_[i];
        if (t->dead_) {
            continue;
        }
        if (!t->TargetAlive()) {
            t->dead_ = true;
            --activeCount_;
            dirty_ = true;
            continue;
        }
        t->elapsed_ += dt;
        if (!t->started_) {
            // Time past the delay is kept: with delay 0.5 and steps of 0.2, the tween starts on
            // the third step with run at 0.1.
            if (t->elapsed_ < t->delay_) {
                continue;
            }
            t->started_ = true;
            t->Capture(world_.GetRandom());
        }
        float run = t->elapsed_ - t->delay_;
        // A zero duration completes on the first step after the delay.
        float p = t->duration_ > 0 ? std::min(run / t->duration_, 1.0f) : 1.0f;
        float local = t->backwards_ ? 1 - p : p;
        // The ends bypass the curve, so a finished tween lands exactly on its end value, or on its
        // start value when backwards.
        float eased = local >= 1   ? 1.0f
                      : local <= 0 ? 0.0f
                                   : EaseValue(t->ease_, local, t->overshoot_, t->period_);
        t->Apply(eased);
        if (p >= 1) {
            // Marked dead before the callback, so code called from there no longer finds or counts
            // this tween.
            t->dead_ = true;
            --activeCount_;
            dirty_ = true;
            if (t->onComplete_) {
                // NOTE: moved out first: the callback may start a new tween that reuses nothing
                // of this one, but it must not see its own callback still set.
                auto callback = std::move(t->onComplete_);
                t->onComplete_ = nullptr;
                callback();
            }
        }
    }
    walking_ = false;
    if (dirty_) {
        Compact();
    }
}

// Closes the gaps while keeping creation order among the survivors. Clearing the functions and the
// owner releases whatever they captured now, not at the next reuse.
void Tweens::Compact() {
    size_t out = 0;
    for (Tween* t : active_) {
        if (t->dead_) {
            t->onComplete_ = nullptr;
            t->color_ = {};
            t->getFloat_ = nullptr;
            t->setFloat_ = nullptr;
            t->owner_ = nullptr;
            free_.push_back(t);
        } else {
            active_[out++] = t;
        }
    }
    active_.resize(out);
    dirty_ = false;
}

void Tweens::RunPhase(FramePhase phase) {
    if (phase == FramePhase::Animate) {
        Advance(world_.GetTime().deltaTime);
    }
}

} // namespace engine
