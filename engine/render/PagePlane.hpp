#pragma once
// The paper of a page scene: its object's x-y plane (z = 0) takes the glows of the lights and
// the pictures of the projectors placed below it in the hierarchy. A page scene's root carries
// one; without it lights only tint what they reach. The paper may be bent (a curled page): then
// everything below the plane is drawn through the bend.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class SceneObject;

// A bend of the paper along one direction of its plane, in the plane object's local units: flat
// up to `start` along `direction`, beyond it wrapped onto a cylinder (arc length kept); a point
// off the paper keeps its height along the surface's normal, so what stands there leans with it
// (on the side the paper curls toward, heights nearing its radius are eased short of its axis).
struct PaperBend {
    Vec2 direction{};    // unit, in the x-y plane, toward the edge that bends; zero: flat
    float start = 0;     // along `direction`, where the bend begins
    float curvature = 0; // per local unit; > 0 bends toward +z

    bool Flat() const { return curvature == 0 || (direction.x == 0 && direction.y == 0); }
    // How far along `direction` a point lies past the bend's start (<= 0: on the flat part).
    float Past(Vec3 p) const { return direction.x * p.x + direction.y * p.y - start; }
    // Where the bend puts a point of the plane's local space: its foot on the paper wound onto
    // the cylinder, its height along the normal there.
    Vec3 Apply(Vec3 p) const;
    // The same for a point of a rigid thing whose origin lies `anchor` past the start (Past of
    // it): the height goes along the normal under the origin, so the thing leans as a whole with
    // the paper it stands on rather than fanning out over the curve.
    Vec3 Apply(Vec3 p, float anchor) const;
};

class PagePlane : public Component {
  public:
    float glowStrength = 1; // scales every glow laid on it
    // Set each frame by whoever knows the paper's shape (the tracker).
    // FIXME: only drawing follows the bend: lights light from where they stand unbent, and taps
    // (raycasts, colliders, world canvases' hit tests) still meet the flat page.
    PaperBend bend;

    // The nearest active plane on `object` or above it.
    static PagePlane* Above(const SceneObject& object);
    // The nearest active plane on `object` or above it when that plane is bent, else null.
    static const PagePlane* BentAbove(const SceneObject& object);
};

} // namespace engine
