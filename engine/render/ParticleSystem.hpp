#pragma once
// Particles: small camera-facing pictures (the material's main texture, or a soft dot) born
// from an emitter shape along the object's +z, living a while, moving, fading and growing as
// their lifetime curves say. A fixed pool of `maxParticles` made once; every random choice draws
// from the world's seeded source, so a seeded run repeats. Simulated in the per-frame update on
// scaled time. Defaults are in SceneDefaults.hpp.
#include "engine/base/Random.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SceneDefaults.hpp"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

enum class EmitterShape { Point, Sphere, Cone, Box };
constexpr auto EnumNames(EmitterShape*) {
    return std::array{std::pair{"Point", EmitterShape::Point},
                      std::pair{"Sphere", EmitterShape::Sphere},
                      std::pair{"Cone", EmitterShape::Cone}, std::pair{"Box", EmitterShape::Box}};
}

enum class SimulationSpace { Local, World };
constexpr auto EnumNames(SimulationSpace*) {
    return std::array{std::pair{"Local", SimulationSpace::Local},
                      std::pair{"World", SimulationSpace::World}};
}

// A value that is constant (min == max) or drawn uniformly between two, per particle.
struct RandomRange {
    float min = 0, max = 0;
    float Draw(Random& random) const;
};
struct RandomColor {
    Color min = Color::White(), max = Color::White();
    Color Draw(Random& random) const; // one draw between the two colours
};

// A piecewise linear curve over a particle's life (time 0..1); no keys is 1 throughout.
struct LifetimeCurve {
    std::vector<Vec2> keys; // (time, value), in time order
    float Evaluate(float t) const;
};
struct LifetimeGradient {
    struct Key {
        float time;
        Color color;
    };
    std::vector<Key> keys; // in time order; no keys is white throughout
    Color Evaluate(float t) const;
};

struct Burst {
    float time = 0; // seconds into each cycle
    int count = 0;
};

class ParticleSystem : public Drawable {
  public:
    struct Particle {
        Vec3 position; // in the simulation space
        Vec3 velocity;
        float age;
        float lifetime;
        float size;
        Color color;
    };

    // --- main ---
    float duration = SceneDefaults::ParticleDuration;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    RandomRange startLifetime{SceneDefaults::ParticleLifetime, SceneDefaults::ParticleLifetime};
    RandomRange startSpeed{SceneDefaults::ParticleSpeed, SceneDefaults::ParticleSpeed};
    RandomRange startSize{SceneDefaults::ParticleSize, SceneDefaults::ParticleSize};
    RandomColor startColor;
    Vec3 gravity{}; // acceleration in the simulation space
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = SceneDefaults::MaxParticles;
    // --- emission ---
    bool emissionEnabled = true;
    float rateOverTime = SceneDefaults::ParticleRate;
    std::vector<Burst> bursts;
    // --- shape ---
    EmitterShape shape = EmitterShape::Cone;
    float shapeRadius = SceneDefaults::ShapeRadius;
    float shapeAngle = SceneDefaults::ConeAngle;
    Vec3 shapeBoxSize{0.1f, 0.1f, 0.1f};
    // --- over lifetime ---
    LifetimeGradient colorOverLifetime;
    LifetimeCurve sizeOverLifetime;
    // --- drawing: the main texture, colour and alpha mode (Blended or Additive) ---
    std::shared_ptr<Material> material;

    DrawableKind Kind() const override { return DrawableKind::Particles; }
    Rect LocalRect() const override { return {}; }

    void Play();
    // Stops emitting; the particles alive finish their lives, unless `clear`.
    void Stop() { Stop(false); }
    void Stop(bool clear);
    void Pause();
    void Clear();
    // Emits `count` particles now (up to the pool's size).
    void Emit(int count);
    // Advances by `dt` seconds as a frame would.
    void Simulate(float dt);

    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return paused_; }
    bool IsEmitting() const;
    // Playing, or particles still alive.
    bool IsAlive() const { return IsPlaying() || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    float Time() const { return time_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void Reserve();
    void Spawn(const Mat4& toSimulation, const Quat& rotation);
    void EmitBetween(float from, float to);

    std::vector<Particle> particles_;
    float time_ = 0;      // seconds since Play, start delay included
    float emitCarry_ = 0; // fraction of a particle owed by the rate
    bool playing_ = false;
    bool paused_ = false;
    bool stopped_ = false; // emission ended by Stop (or a finished cycle)
};

} // namespace engine
