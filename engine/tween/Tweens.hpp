#pragma once
// The world's tween runner (a service): creates tweens, advances them on scaled time in the
// Animate phase, completes them (value at its end, then the completion callback) and drops
// those that were killed or whose target is gone. A target is a component; transform tweens
// move that component's object, and killing by target kills every tween made on it.
#include "engine/scene/World.hpp"
#include "engine/tween/Tween.hpp"

#include <concepts>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class RectTransform;

template <typename G>
concept HasColor = std::is_base_of_v<Component, G> && requires(G& g) {
    { g.color } -> std::convertible_to<Color>;
};

class Tweens : public Service, public System {
  public:
    explicit Tweens(World& world);
    ~Tweens() override;

    Tween& AnchorPos(RectTransform& rect, Vec2 end, float duration);
    // Uniform local scale: every axis ends at `end`.
    Tween& Scale(Component& target, float end, float duration);
    Tween& Rotate(Component& target, Vec3 endEuler, float duration,
                  RotateMode mode = RotateMode::Normal);
    Tween& ColorTo(Component& target, ColorAccess access, Color end, float duration);
    Tween& Alpha(Component& target, ColorAccess access, float end, float duration);
    // The same for a component with a public `color` field: tweens.Alpha(*fader, 0, 0.5f).
    template <typename G>
    Tween& ColorTo(G& graphic, Color end, float duration) requires HasColor<G>;
    template <typename G> Tween& Alpha(G& graphic, float end, float duration) requires HasColor<G>;
    // Any float; `owner` (optional) ties the tween's life to a component and is its kill target.
    Tween& Float(Component* owner, std::function<float()> get, std::function<void(float)> set,
                 float end, float duration);
    // Shakes the local rotation about its start angles and comes back to them. Vibrato is
    // shakes per second; randomness (degrees, 0..180) varies each shake's size.
    Tween& ShakeRotation(Component& target, float duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true);

    // Kills without completing; answers how many tweens were killed.
    int Kill(const void* target);
    void Kill(TweenHandle handle);
    bool IsActive(TweenHandle handle) const;
    const Tween* Find(TweenHandle handle) const;
    int ActiveCount() const { return activeCount_; }
    int CountFor(const void* target) const;

    // One frame of `dt` scaled seconds (the Animate phase calls it with the frame's delta).
    void Advance(float dt);
    void RunPhase(FramePhase phase) override;

  private:
    Tween& Create(TweenKind kind, Component* owner, const void* key, float duration);
    void Compact();

    World& world_;
    std::vector<std::unique_ptr<Tween>> pool_;
    std::vector<Tween*> active_;
    std::vector<Tween*> free_;
    uint64_t nextId_ = 1;
    int activeCount_ = 0;
    bool walking_ = false;
    bool dirty_ = false;
};

// Colour access for any component with a public `color` field (a UI graphic, a drawable).
template <typename G> ColorAccess ColorOf(G& graphic) requires HasColor<G> {
    return {[&graphic] { return graphic.color; }, [&graphic](Color c) { graphic.color = c; }};
}

template <typename G>
Tween& Tweens::ColorTo(G& graphic, Color end, float duration) requires HasColor<G> {
    return ColorTo(graphic, ColorOf(graphic), end, duration);
}

template <typename G>
Tween& Tweens::Alpha(G& graphic, float end, float duration) requires HasColor<G> {
    return Alpha(graphic, ColorOf(graphic), end, duration);
}

} // namespace engine
