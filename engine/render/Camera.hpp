#pragma once
// A perspective camera looking along its object's +z. It draws, in order of `depth`, its
// background (a colour and optionally a texture such as the camera frame, scaled to cover),
// then the glows and projections on page planes, the world's drawables and world-space
// canvases, then the screen-space canvases tied to it, into its target texture or the screen. The
// main camera is the first enabled camera tagged "MainCamera".
#include "engine/assets/Texture.hpp"
#include "engine/base/Math.hpp"
#include "engine/render/RenderTexture.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };
constexpr auto EnumNames(CameraClearFlags*) {
    return std::array{std::pair{"SolidColor", CameraClearFlags::SolidColor},
                      std::pair{"Depth", CameraClearFlags::Depth},
                      std::pair{"Nothing", CameraClearFlags::Nothing}};
}

class Camera : public Component {
  public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int cullingMask = -1; // bit per object layer
    std::shared_ptr<RenderTexture> targetTexture;
    std::shared_ptr<Texture> backgroundTexture;

    static Camera* Main(World& world);
    static const std::vector<Camera*>& AllCameras(World& world);

    // Renders one frame now into the target texture (or the screen's frame).
    void Render();

    // Pixel size of what it draws into: the target's, else the screen's.
    Vec2 PixelSize() const;
    float Aspect() const;
    // Screen point (pixels, bottom-left origin) and depth along the view; z <= 0 is behind.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The world point at screen point (x, y) and distance z along the view.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const;
    bool Sees(int layer) const { return layer < 0 || layer > 31 || ((cullingMask >> layer) & 1); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
