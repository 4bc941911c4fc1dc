/*
 * Simulates a pool of particles and decides when new ones are born. Simulate drives it all: it
 * ages, moves and removes the living, then hands the frame's time slice to EmitBetween, which
 * turns rate and bursts into counts for Spawn, and last it advances the clock. Play, Stop and
 * Pause mainly set the flags that Simulate and IsEmitting read, while Emit spawns directly,
 * whatever those flags say.
 */
#include "engine/render/ParticleSystem.hpp"

#include "engine/anim/AnimProperties.hpp"
#include "engine/render/RegisterTypes.hpp"
#include "engine/render/SceneCodecs.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A point uniformly in the unit disc.
Vec2 InDisc(Random& random) {
    // Area grows with the square of the radius, so the root keeps points from crowding the centre:
    // a draw of 0.25 gives r = 0.5, the circle holding a quarter of the area.
    float r = std::sqrt(random.Value());
    float a = 2 * Pi * random.Value();
    return {r * std::cos(a), r * std::sin(a)};
}

// A uniformly random unit direction.
Vec3 OnSphere(Random& random) {
    // Slices of a sphere of equal height have equal area, so a uniform z gives a uniform
    // direction.
    float z = 2 * random.Value() - 1;
    float a = 2 * Pi * random.Value();
    float s = std::sqrt(std::max(0.0f, 1 - z * z));
    return {s * std::cos(a), s * std::sin(a), z};
}

} // namespace

void render::RegisterParticleSystem() {
    using P = ParticleSystem;
    // The cast on Stop picks the overload without arguments; the bare name would be ambiguous.
    TypeRegistry::Register<P>("ParticleSystem")
        .Base<Drawable>()
        .Field("duration", &P::duration)
        .Field("looping", &P::looping)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("startDelay", &P::startDelay)
        .Field("startLifetime", &P::startLifetime)
        .Field("startSpeed", &P::startSpeed)
        .Field("startSize", &P::startSize)
        .Field("startColor", &P::startColor)
        .Field("gravity", &P::gravity)
        .Field("simulationSpace", &P::simulationSpace)
        .Field("maxParticles", &P::maxParticles)
        .Field("emissionEnabled", &P::emissionEnabled)
        .Field("rateOverTime", &P::rateOverTime)
        .Field("bursts", &P::bursts)
        .Field("shape", &P::shape)
        .Field("shapeRadius", &P::shapeRadius)
        .Field("shapeAngle", &P::shapeAngle)
        .Field("shapeBoxSize", &P::shapeBoxSize)
        .Field("colorOverLifetime", &P::colorOverLifetime)
        .Field("sizeOverLifetime", &P::sizeOverLifetime)
        .Field("material", &P::material)
        .Method("Play", &P::Play)
        .Method("Stop", static_cast<void (P::*)()>(&P::Stop))
        .Method("Pause", &P::Pause)
        .Method("Clear", &P::Clear)
        .Method("Emit", &P::Emit);
    AnimProperties::RegisterFloat<P>("ParticleSystem", "rateOverTime", &P::rateOverTime);
    AnimProperties::RegisterColor<P>("ParticleSystem", "color", &P::color);
}

float RandomRange::Draw(Random& random) const {
    // A constant range still uses up one draw, so widening it does not shift the random numbers
    // that follow.
    float t = random.Value();
    return min + (max - min) * t;
}

Color RandomColor::Draw(Random& random) const {
    return Color::Lerp(min, max, random.Value());
}

float LifetimeCurve::Evaluate(float t) const {
    if (keys.empty()) {
        return 1;
    }
    if (t <= keys.front().x) {
        return keys.front().y;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        // The first key at or after t ends the segment: keys (0, 1) and (0.5, 3) at t = 0.25 give
        // 2. Two keys at one time make a step, the earlier one holding at that exact time.
        if (t <= keys[i].x) {
            const Vec2 a = keys[i - 1], b = keys[i];
            return b.x > a.x ? Lerp(a.y, b.y, (t - a.x) / (b.x - a.x)) : b.y;
        }
    }
    return keys.back().y;
}

Color LifetimeGradient::Evaluate(float t) const {
    if (keys.empty()) {
        return Color::White();
    }
    if (t <= keys.front().time) {
        return keys.front().color;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            return b.time > a.time ? Color::Lerp(a.color, b.color, (t - a.time) / (b.time - a.time))
                                   : b.color;
        }
    }
    return keys.back().color;
}

void ParticleSystem::Awake() {
    Reserve();
}

void ParticleSystem::Reserve() {
    // The clamped limit is written back to the field. Lowering it removes no living particles; it
    // only holds back new ones until enough have died.
    maxParticles = std::clamp(maxParticles, 0, 100000);
    if (particles_.capacity() < static_cast<size_t>(maxParticles)) {
        particles_.reserve(static_cast<size_t>(maxParticles));
    }
}

void ParticleSystem::OnEnable() {
    Drawable::OnEnable();
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    Drawable::OnDisable();
    // Clearing the paused flag here too makes a later Play start afresh instead of resuming.
    Stop(true);
}

void ParticleSystem::Update() {
    Simulate(GetWorld().GetTime().deltaTime);
}

void ParticleSystem::Play() {
    // Resuming keeps the clock and the owed fraction, so emission carries on where it left off.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (!playing_) {
        playing_ = true;
        stopped_ = false;
        time_ = 0;
        emitCarry_ = 0;
    }
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    stopped_ = true;
    if (clear) {
        Clear();
    }
}

void ParticleSystem::Pause() {
    // Pausing a stopped system is ignored; otherwise the next Play would only lift the pause and
    // never start it.
    if (playing_) {
        paused_ = true;
    }
}

void ParticleSystem::Clear() {
    particles_.clear();
}

bool ParticleSystem::IsEmitting() const {
    if (!playing_ || paused_ || stopped_ || !emissionEnabled) {
        return false;
    }
    // This also holds during the start delay, where EmitBetween finds an empty slice and emits
    // nothing.
    return looping || time_ - startDelay < duration;
}

void ParticleSystem::Emit(int count) {
    Reserve();
    Mat4 toSimulation;
    Quat rotation;
    // In local space Spawn ignores both values, so they are left unset.
    if (simulationSpace == SimulationSpace::World) {
        toSimulation = GetTransform().LocalToWorld();
        rotation = GetTransform().Rotation();
    }
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Spawn(toSimulation, rotation);
    }
}

void ParticleSystem::Spawn(const Mat4& toSimulation, const Quat& rotation) {
    Random& random = GetWorld().GetRandom();
    Vec3 position{}, direction{0, 0, 1};
    switch (shape) {
    case EmitterShape::Point:
        direction = OnSphere(random);
        break;
    case EmitterShape::Sphere: {
        direction = OnSphere(random);
        // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a draw
        // of 0.125 lands at half the radius.
        position = direction * (shapeRadius * std::cbrt(random.Value()));
        break;
    }
    case EmitterShape::Cone: {
        Vec2 d = InDisc(random);
        // One disc point sets both place and tilt, so particles fan out from the axis and reach
        // the full angle at the rim. The clamp keeps the tangent finite.
        float spread = std::tan(std::clamp(shapeAngle, 0.0f, 89.0f) * Deg2Rad);
        position = {d.x * shapeRadius, d.y * shapeRadius, 0};
        direction = Vec3{d.x * spread, d.y * spread, 1}.Normalized();
        break;
    }
    case EmitterShape::Box:
        position = {(random.Value() - 0.5f) * shapeBoxSize.x,
                    (random.Value() - 0.5f) * shapeBoxSize.y,
                    (random.Value() - 0.5f) * shapeBoxSize.z};
        break;
    }
    Particle p;
    // The floor keeps the lifetime above zero, so age over lifetime stays finite. The order of
    // these draws decides what a given seed produces.
    p.lifetime = std::max(startLifetime.Draw(random), 1e-4f);
    float speed = startSpeed.Draw(random);
    p.size = startSize.Draw(random);
    p.color = startColor.Draw(random);
    p.age = 0;
    if (simulationSpace == SimulationSpace::World) {
        p.position = toSimulation.MultiplyPoint(position);
        // Only the rotation is applied to the velocity, so the object's scale does not change the
        // speed.
        p.velocity = rotation * direction * speed;
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::EmitBetween(float from, float to) {
    // Emission runs from the end of the start delay for one cycle, or for ever when looping.
    float begin = std::max(from - startDelay, 0.0f), end = to - startDelay;
    // With a delay of 1 and a duration of 5, the frame from 5.9 to 6.1 becomes 4.9 to 5.1, cut
    // here to 5.
    if (!looping) {
        end = std::min(end, duration);
    }
    if (end <= begin) {
        return;
    }
    Mat4 toSimulation;
    Quat rotation;
    if (simulationSpace == SimulationSpace::World) {
        toSimulation = GetTransform().LocalToWorld();
        rotation = GetTransform().Rotation();
    }
    auto spawn = [&](int n) {
        for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
            Spawn(toSimulation, rotation);
        }
    };
    // At 10 a second, a slice of 0.25 owes 2.5: two are born and 0.5 carries over, so the next
    // such slice gives three. The small addition below counts sums that rounding left just short
    // of a whole, and the max then stops the carry going negative. Particles that find the pool
    // full are dropped, not owed.
    emitCarry_ += rateOverTime * (end - begin);
    int owed = static_cast<int>(std::floor(emitCarry_ + 1e-4f));
    emitCarry_ = std::max(0.0f, emitCarry_ - static_cast<float>(owed));
    spawn(owed);
    if (!bursts.empty() && duration > 0) {
        // Each burst fires once per cycle, when its time falls in [begin, end).
        int first = static_cast<int>(std::floor(begin / duration));
        // A slice may straddle cycles: with a duration of 2, [3.9, 4.1) covers cycles 1 and 2, so
        // a burst at time 0 fires at 4.
        int last = looping ? static_cast<int>(std::floor(end / duration)) : 0;
        for (int cycle = first; cycle <= last; ++cycle) {
            for (const Burst& b : bursts) {
                float at = static_cast<float>(cycle) * duration + b.time;
                if (at >= begin && at < end && b.time < duration) {
                    spawn(b.count);
                }
            }
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) {
        return;
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, so removal is cheap but order is not kept. The
            // index stays put because the moved particle has yet to be advanced.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emitting after the loop leaves newborns at age 0 for this frame and lets them use slots just
    // freed. It must come before the clock advances, since the slice starts at the old time.
    if (IsEmitting()) {
        EmitBetween(time_, time_ + dt);
    }
    if (playing_) {
        time_ += dt;
        // A cycle that does not loop ends the system once its particles are gone.
        if (!looping && time_ - startDelay >= duration) {
            // Emission ends at once, but the system counts as playing until its last particle
            // dies.
            stopped_ = true;
            if (particles_.empty()) {
                playing_ = false;
            }
        }
    }
}

} // namespace engine
