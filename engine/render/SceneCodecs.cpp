/*
 * Turns JSON from templates and asset files into materials, meshes and the ranges, curves,
 * gradients and bursts of particles. A Decode checks its value in full, then wraps the finished
 * result in a Constant producer, or returns an Error that says what was expected. Inline materials
 * and material files share ReadMaterial, which hands its keys one by one to ReadField; the two
 * differ only in where textures are fetched from. Curves and gradients share Keys for the shape
 * and the times, and check the values themselves.
 */
#include "engine/render/SceneCodecs.hpp"

#include "engine/assets/Assets.hpp"
#include "engine/render/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {
namespace {

using Json = nlohmann::json;

// The limit is inclusive: Keys takes 64 entries and refuses 65.
constexpr size_t MaxKeys = 64;        // curve and gradient keys, bursts
// Inclusive as well, and small enough that a float holds every whole count up to it exactly.
constexpr int MaxBurstCount = 100000; // particles in one burst

Result<Vec2> ReadVec2(const Json& j) {
    auto f = detail::Floats<2>(j);
    if (!f) {
        return Error{f.ErrorText()};
    }
    return Vec2{f->at(0), f->at(1)};
}

// Reads {"Name": value, ...} into the material by property id.
template <typename Fn> Status ReadNamed(const Json& j, const char* what, Fn set) {
    if (!j.is_object()) {
        return Error{std::string("\"") + what + "\" must be an object of names"};
    }
    // Stops at the first bad entry, with the earlier ones already set; ReadMaterial then drops the
    // whole material, so a half-filled one never gets out. Errors gain their place on the way up:
    // a string under "floats" named "Glow" ends as "material floats: floats.Glow: expected a
    // number".
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (Status s = set(Material::PropertyToId(it.key()), it.value()); !s) {
            return Error{std::string(what) + "." + it.key() + ": " + s.ErrorText()};
        }
    }
    return {};
}

// Sets the one member that `key` names. The helpers below write to their target only once the
// value has parsed, so a failed field leaves its member as it was.
Status ReadField(Material& m, const std::string& key, const Json& v, const TextureSource& texture) {
    auto colour = [&](Color& out) -> Status {
        auto c = detail::ParseColor(v);
        if (!c) {
            return Error{c.ErrorText()};
        }
        out = *c;
        return {};
    };
    auto vec2 = [&](Vec2& out) -> Status {
        auto r = ReadVec2(v);
        if (!r) {
            return Error{r.ErrorText()};
        }
        out = *r;
        return {};
    };
    auto flag = [&](bool& out) -> Status {
        if (!v.is_boolean()) {
            return Error{"expected true or false"};
        }
        out = v.get<bool>();
        return {};
    };
    // Takes the path as an argument instead of using `v`, because under "textures" `v` is the
    // whole object and each entry holds its own path.
    auto tex = [&](const Json& path) -> Result<std::shared_ptr<Texture>> {
        if (!path.is_string()) {
            return Error{"expected a texture's resource path"};
        }
        return texture(path.get<std::string>());
    };
    if (key == "name") {
        if (!v.is_string()) {
            return Error{"expected a string"};
        }
        m.name = v.get<std::string>();
        return {};
    }
    if (key == "color") {
        return colour(m.color);
    }
    if (key == "emissionColor") {
        return colour(m.emissionColor);
    }
    if (key == "mainTexture") {
        auto t = tex(v);
        if (!t) {
            return Error{t.ErrorText()};
        }
        m.mainTexture = *t;
        return {};
    }
    if (key == "mainTextureOffset") {
        return vec2(m.mainTextureOffset);
    }
    if (key == "mainTextureScale") {
        return vec2(m.mainTextureScale);
    }
    if (key == "alphaMode") {
        // The null pointer is there only for its type, which selects the names of AlphaMode. The
        // error below spells those names out by hand, so a new mode has to be added there too.
        for (auto [n, mode] : EnumNames(static_cast<AlphaMode*>(nullptr))) {
            if (v.is_string() && v.get<std::string>() == n) {
                m.alphaMode = mode;
                return {};
            }
        }
        return Error{"expected Opaque, Cutout, Blended or Additive"};
    }
    if (key == "alphaCutoff") {
        // The type is tested first because get<double>() throws on a string or an object. Both
        // ends are allowed, so 0 and 1 pass.
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1) {
            return Error{"expected a number in 0..1"};
        }
        m.alphaCutoff = v.get<float>();
        return {};
    }
    if (key == "lit") {
        return flag(m.lit);
    }
    if (key == "doubleSided") {
        return flag(m.doubleSided);
    }
    if (key == "emissionScaleProperty") {
        if (!v.is_string()) {
            return Error{"expected a property name"};
        }
        // Kept as an id, not as text, made by the same PropertyToId that ReadNamed uses for the
        // keys of "floats".
        m.emissionScaleProperty = Material::PropertyToId(v.get<std::string>());
        return {};
    }
    if (key == "floats") {
        return ReadNamed(v, "floats", [&](int id, const Json& x) -> Status {
            if (!x.is_number()) {
                return Error{"expected a number"};
            }
            m.SetFloat(id, x.get<float>());
            return {};
        });
    }
    if (key == "colors") {
        return ReadNamed(v, "colors", [&](int id, const Json& x) -> Status {
            auto c = detail::ParseColor(x);
            if (!c) {
                return Error{c.ErrorText()};
            }
            m.SetColor(id, *c);
            return {};
        });
    }
    if (key == "vectors") {
        return ReadNamed(v, "vectors", [&](int id, const Json& x) -> Status {
            auto f = detail::Floats<4>(x);
            if (!f) {
                return Error{f.ErrorText()};
            }
            m.SetVector(id, {f->at(0), f->at(1), f->at(2), f->at(3)});
            return {};
        });
    }
    if (key == "textures") {
        return ReadNamed(v, "textures", [&](int id, const Json& x) -> Status {
            auto t = tex(x);
            if (!t) {
                return Error{t.ErrorText()};
            }
            m.SetTexture(id, *t);
            return {};
        });
    }
    // An unknown key is an error, so a misspelt field is reported instead of being silently left
    // at its default.
    return Error{"unknown material field"};
}

// "Path", or {"asset": "Path"}: a reference to a file rather than an inline value.
bool IsReference(const Json& j) {
    // The size test keeps inline materials out: {"asset": "A", "lit": true} has two members, so it
    // is read as an inline material and fails on the unknown field "asset".
    return j.is_string() || (j.is_object() && j.size() == 1 && j.contains("asset"));
}

// Checks the list's shape and times, and leaves the values to the caller, since curves want
// numbers and gradients want colours. The returned pointers lead into `j`, so they hold only while
// `j` lives unchanged. An empty array is valid and gives no keys.
Result<std::vector<std::pair<float, const Json*>>> Keys(const Json& j, const char* what) {
    if (!j.is_array() || j.size() > MaxKeys) {
        return Error{std::string("expected up to ") + std::to_string(MaxKeys) + " " + what};
    }
    std::vector<std::pair<float, const Json*>> out;
    float last = -1;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& k = j[i];
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
            return Error{"[" + std::to_string(i) + "]: expected [time, value]"};
        }
        float t = k[0].get<float>();
        // Equal times pass and only a step back fails: 0, 0.5, 0.5, 1 is accepted, while 0, 0.5,
        // 0.4 stops with "[2]: times must rise". The finite test catches numbers too large for a
        // float, such as 1e300.
        if (!std::isfinite(t) || t < last) {
            return Error{"[" + std::to_string(i) + "]: times must rise"};
        }
        last = t;
        out.emplace_back(t, &k[1]);
    }
    return out;
}

} // namespace

// Starts from a default Material, so keys that are absent keep its defaults. The JSON object hands
// out its keys sorted by name, not in file order, so no field may rely on another having been read
// before it.
Result<std::shared_ptr<Material>> ReadMaterial(const Json& j, const TextureSource& texture) {
    if (!j.is_object()) {
        return Error{"a material is a JSON object"};
    }
    auto m = std::make_shared<Material>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (Status s = ReadField(*m, it.key(), it.value(), texture); !s) {
            return Error{"material " + it.key() + ": " + s.ErrorText()};
        }
    }
    return m;
}

// Null gives an empty pointer, a reference goes through the asset loader, and anything else is
// read as an inline material.
Result<Producer<std::shared_ptr<Material>>>
FieldCodec<std::shared_ptr<Material>, void>::Decode(const Json& j, DecodeContext& ctx) {
    if (j.is_null()) {
        return Constant(std::shared_ptr<Material>{});
    }
    if (IsReference(j)) {
        auto asset = detail::LoadAsset(ctx, typeid(Material), j);
        if (!asset) {
            return Error{asset.ErrorText()};
        }
        // The cast is unchecked: it is right only because typeid(Material) was asked for above.
        // Change the two together.
        return Constant(std::static_pointer_cast<Material>(asset.Value()));
    }
    // Holds `ctx` by reference, which is fine because ReadMaterial calls it only before returning
    // and does not keep it.
    auto m = ReadMaterial(j, [&ctx](std::string_view path) -> Result<std::shared_ptr<Texture>> {
        auto t = ctx.Asset(typeid(Texture), path);
        if (!t) {
            return Error{t.ErrorText()};
        }
        return std::static_pointer_cast<Texture>(t.Value());
    });
    if (!m) {
        return Error{m.ErrorText()};
    }
    // NOTE: one material for every copy of the template: shared until a renderer changes it.
    return Constant(m.Value());
}

Result<Producer<std::shared_ptr<const Mesh>>>
FieldCodec<std::shared_ptr<const Mesh>, void>::Decode(const Json& j, DecodeContext& ctx) {
    if (j.is_null()) {
        return Constant(std::shared_ptr<const Mesh>{});
    }
    // Built-in names win over resource paths. A mesh file that shares a name with one, say "Quad",
    // can still be reached as {"asset": "Quad"}, which skips this branch.
    if (j.is_string()) {
        if (auto builtIn = Mesh::BuiltIn(j.get<std::string>())) {
            return Constant(builtIn);
        }
    }
    auto asset = detail::LoadAsset(ctx, typeid(Mesh), j);
    if (!asset) {
        return Error{asset.ErrorText()};
    }
    // Loaders produce a plain Mesh, and the field takes it as const, so users of a shared mesh
    // can't alter it through this pointer.
    return Constant(std::shared_ptr<const Mesh>(std::static_pointer_cast<Mesh>(asset.Value())));
}

// A lone number fills both ends, so 2 becomes {2, 2}; a pair is kept in the order given.
Result<Producer<RandomRange>> FieldCodec<RandomRange, void>::Decode(const Json& j, DecodeContext&) {
    if (j.is_number()) {
        return Constant(RandomRange{j.get<float>(), j.get<float>()});
    }
    auto f = detail::Floats<2>(j);
    if (!f) {
        return Error{"expected a number or [min, max]"};
    }
    return Constant(RandomRange{f->at(0), f->at(1)});
}

Result<Producer<RandomColor>> FieldCodec<RandomColor, void>::Decode(const Json& j, DecodeContext&) {
    // An array of exactly two elements is taken as two colours. Any other shape, longer arrays
    // included, goes to ParseColor as a single colour, which then fills both ends.
    if (j.is_array() && j.size() == 2) {
        auto a = detail::ParseColor(j[0]);
        auto b = detail::ParseColor(j[1]);
        if (!a || !b) {
            return Error{"expected a colour or [colour, colour]"};
        }
        return Constant(RandomColor{*a, *b});
    }
    auto c = detail::ParseColor(j);
    if (!c) {
        return Error{"expected a colour or [colour, colour]"};
    }
    return Constant(RandomColor{*c, *c});
}

Result<Producer<LifetimeCurve>> FieldCodec<LifetimeCurve, void>::Decode(const Json& j,
                                                                        DecodeContext&) {
    auto keys = Keys(j, "[time, value] keys");
    if (!keys) {
        return Error{keys.ErrorText()};
    }
    LifetimeCurve curve;
    // The pointers from Keys lead into `j`, which outlives this loop; the numbers are copied out
    // here.
    for (auto [t, v] : *keys) {
        if (!v->is_number()) {
            return Error{"a curve's value is a number"};
        }
        curve.keys.push_back({t, v->get<float>()});
    }
    return Constant(std::move(curve));
}

Result<Producer<LifetimeGradient>> FieldCodec<LifetimeGradient, void>::Decode(const Json& j,
                                                                              DecodeContext&) {
    auto keys = Keys(j, "[time, colour] keys");
    if (!keys) {
        return Error{keys.ErrorText()};
    }
    LifetimeGradient gradient;
    for (auto [t, v] : *keys) {
        // One bad colour fails the whole gradient, so no key is skipped without notice.
        auto c = detail::ParseColor(*v);
        if (!c) {
            return Error{c.ErrorText()};
        }
        gradient.keys.push_back({t, *c});
    }
    return Constant(std::move(gradient));
}

Result<Producer<Burst>> FieldCodec<Burst, void>::Decode(const Json& j, DecodeContext&) {
    auto f = detail::Floats<2>(j);
    // The count arrives as a float, so it is checked for range and wholeness before the cast to
    // int: [0.5, 30] gives 30 particles at 0.5, while [0.5, 2.5] is refused because floor(2.5) is
    // 2. The test of `f` must stay first, as the others read its value.
    if (!f || f->at(0) < 0 || f->at(1) < 0 || f->at(1) > MaxBurstCount ||
        f->at(1) != std::floor(f->at(1))) {
        return Error{"expected [time, count] with a whole count up to " +
                     std::to_string(MaxBurstCount)};
    }
    return Constant(Burst{f->at(0), static_cast<int>(f->at(1))});
}

// Both types load from .json files; the type asked for, not the extension, decides which loader
// runs.
void render::RegisterSceneAssets() {
    Assets::RegisterLoader<Material>(
        {".json"},
        [](Assets& assets, const std::filesystem::path& file) -> Result<std::shared_ptr<Material>> {
            auto text = ReadTextFile(file);
            if (!text) {
                return Error{text.ErrorText()};
            }
            // The last argument turns exceptions off, so bad or empty text comes back as a
            // discarded value to test for.
            Json j = Json::parse(*text, nullptr, false);
            if (j.is_discarded()) {
                return Error{file.string() + ": malformed JSON"};
            }
            auto m = ReadMaterial(
                j, [&assets](std::string_view path) { return assets.LoadTexture(path); });
            if (!m) {
                return Error{file.string() + ": " + m.ErrorText()};
            }
            // A "name" in the file wins; otherwise Tile.json gives "Tile". Inline materials get no
            // such fallback.
            if (m.Value()->name.empty()) {
                m.Value()->name = file.stem().string();
            }
            return m;
        });
    Assets::RegisterLoader<Mesh>(
        {".json"}, [](const std::filesystem::path& file) -> Result<std::shared_ptr<Mesh>> {
            auto text = ReadTextFile(file);
            if (!text) {
                return Error{text.ErrorText()};
            }
            auto m = Mesh::Parse(*text);
            if (!m) {
                return Error{file.string() + ": " + m.ErrorText()};
            }
            // Unlike a material, a mesh takes the file's name whatever the parsed text said.
            m.Value()->name = file.stem().string();
            return m;
        });
}

} // namespace engine
