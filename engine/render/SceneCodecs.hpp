#pragma once
// Template values of the page-scene types (include where fields of these types register):
//   material   a resource path ("Materials/Tile", a .json file) or the material itself inline:
//              {"color": ..., "mainTexture": "Path", "mainTextureOffset": [x, y],
//               "mainTextureScale": [x, y], "emissionColor": ..., "alphaMode": "Blended",
//               "alphaCutoff": 0.5, "lit": true, "doubleSided": false,
//               "emissionScaleProperty": "Name", "floats": {"Name": 1}, "colors": {...},
//               "vectors": {"Name": [x, y, z, w]}, "textures": {"Name": "Path"}}
//   mesh       a built-in name ("Quad", "Box", "Disc", "Cylinder", "Sphere") or a resource path
//   ranges     a number, or [min, max]; colours likewise, one colour or [colour, colour]
//   curves     [[time, value], ...]; gradients [[time, colour], ...]; bursts [[time, count], ...]
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/scene/FieldCodec.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace engine {

class Assets;

template <> struct FieldCodec<std::shared_ptr<Material>, void> {
    static Result<Producer<std::shared_ptr<Material>>> Decode(const nlohmann::json& j,
                                                              DecodeContext& ctx);
};
template <> struct FieldCodec<std::shared_ptr<const Mesh>, void> {
    static Result<Producer<std::shared_ptr<const Mesh>>> Decode(const nlohmann::json& j,
                                                                DecodeContext& ctx);
};
template <> struct FieldCodec<RandomRange, void> {
    static Result<Producer<RandomRange>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<RandomColor, void> {
    static Result<Producer<RandomColor>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<LifetimeCurve, void> {
    static Result<Producer<LifetimeCurve>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<LifetimeGradient, void> {
    static Result<Producer<LifetimeGradient>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<Burst, void> {
    static Result<Producer<Burst>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};

// A material from its JSON form; textures come from `texture` by resource path.
using TextureSource = std::function<Result<std::shared_ptr<Texture>>(std::string_view path)>;
Result<std::shared_ptr<Material>> ReadMaterial(const nlohmann::json& j,
                                               const TextureSource& texture);

} // namespace engine
