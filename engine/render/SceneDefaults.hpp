#pragma once
// The engine's defaults for page scenes, in one place: what a light, a projector or a particle
// system is when a template sets nothing. Sizes are in world units; a page is one unit wide.
#include "engine/base/Math.hpp"

namespace engine::SceneDefaults {

// Lights.
constexpr float LightIntensity = 1;
constexpr float LightRange = 10;
constexpr float SpotAngle = 30;       // the whole cone, degrees
constexpr float SpotSoftness = 0.25f; // outer share of the cone's half angle over which it fades
constexpr float CookieSize = 10;      // a directional light's cookie repeats this far
constexpr float Glow = 1;             // strength of the glow a light lays on the paper
constexpr Color Ambient{0.55f, 0.55f, 0.55f, 1};

// Projectors.
constexpr float ProjectorFieldOfView = 60; // vertical, degrees
constexpr float ProjectorOrthographicSize = 1;
constexpr float ProjectorAspectRatio = 1;
constexpr float ProjectorNearClipPlane = 0.1f;
constexpr float ProjectorFarClipPlane = 100;

// Particle systems.
constexpr float ParticleDuration = 5;
constexpr float ParticleLifetime = 2;
constexpr float ParticleSpeed = 0.5f;
constexpr float ParticleSize = 0.05f;
constexpr float ParticleRate = 10; // per second
constexpr int MaxParticles = 1000;
constexpr float ShapeRadius = 0.05f;
constexpr float ConeAngle = 25; // degrees from the axis

} // namespace engine::SceneDefaults
