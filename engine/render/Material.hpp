#pragma once
// How a surface looks: a colour, a main texture with offset and scale, an emission colour, an
// alpha mode and named float, colour, vector and texture properties that components and
// animation clips set. Renderers share a material until one of them changes its own
// (MeshRenderer::GetMaterial copies it then).
//
// Named properties are addressed by id (PropertyToId, once, at set-up) so per-frame writes do
// no string work; the names "_Color", "_MainTex", "_EmissionColor" and "_Cutoff" reach the
// fields below.
#include "engine/assets/Texture.hpp"
#include "engine/base/Math.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class AlphaMode { Opaque, Cutout, Blended, Additive };
constexpr auto EnumNames(AlphaMode*) {
    return std::array{
        std::pair{"Opaque", AlphaMode::Opaque}, std::pair{"Cutout", AlphaMode::Cutout},
        std::pair{"Blended", AlphaMode::Blended}, std::pair{"Additive", AlphaMode::Additive}};
}

class Material {
  public:
    std::string name;
    Color color = Color::White();
    std::shared_ptr<Texture> mainTexture;
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    Color emissionColor{0, 0, 0, 1};
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    // Lights tint it; an unlit material shows its colours as painted.
    bool lit = true;
    // Both sides of a face are drawn (cards); otherwise faces turned away are skipped.
    bool doubleSided = false;
    // When set, the emission colour is scaled by this float property (a lamp's "on" value).
    int emissionScaleProperty = -1;

    // --- named properties ---
    static int PropertyToId(std::string_view name);
    static const std::string& PropertyName(int id);

    bool HasProperty(int id) const;
    bool HasProperty(std::string_view name) const { return HasProperty(PropertyToId(name)); }
    void SetFloat(int id, float value);
    float GetFloat(int id, float otherwise = 0) const;
    void SetColor(int id, Color value);
    Color GetColor(int id, Color otherwise = Color::White()) const;
    void SetVector(int id, Vec4 value);
    Vec4 GetVector(int id, Vec4 otherwise = {}) const;
    void SetTexture(int id, std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& GetTexture(int id) const;
    void SetTextureOffset(int id, Vec2 offset);
    Vec2 GetTextureOffset(int id) const;
    void SetTextureScale(int id, Vec2 scale);
    Vec2 GetTextureScale(int id) const;

    void SetFloat(std::string_view name, float v) { SetFloat(PropertyToId(name), v); }
    float GetFloat(std::string_view name, float otherwise = 0) const {
        return GetFloat(PropertyToId(name), otherwise);
    }
    void SetColor(std::string_view name, Color v) { SetColor(PropertyToId(name), v); }
    Color GetColor(std::string_view name, Color otherwise = Color::White()) const {
        return GetColor(PropertyToId(name), otherwise);
    }
    void SetVector(std::string_view name, Vec4 v) { SetVector(PropertyToId(name), v); }
    void SetTextureOffset(std::string_view name, Vec2 v) {
        SetTextureOffset(PropertyToId(name), v);
    }

    // The emission colour with its scale applied.
    Color Emission() const;

  private:
    enum class Kind : uint8_t { Float, Color, Vector, Texture };
    struct Property {
        int id;
        Kind kind;
        Vec4 value;
        std::shared_ptr<Texture> texture;
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
    };
    Property* Find(int id);
    const Property* Find(int id) const;
    Property& Slot(int id, Kind kind);
    // The texture property `id`, made when missing (null for no id).
    Property* TextureSlot(int id);

    std::vector<Property> properties_;
};

} // namespace engine
