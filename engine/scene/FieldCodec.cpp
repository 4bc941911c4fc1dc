/*
 * Turns template JSON into producers, checking the kind of each value first and answering a
 * mismatch with an Error rather than an exception. Plain values are decoded once and captured as
 * constants; an object reference is resolved to a node index while decoding and to the actual
 * object only when the producer runs for an instance. The detail functions do the JSON access for
 * the codec templates in the header, which sees only forward declarations of the library.
 */
#include "engine/scene/FieldCodec.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace engine {

// For a string given to a bool field this reads "expected bool, got string".
Error TypeError(std::string_view expected, const nlohmann::json& j) {
    return Error{"expected " + std::string(expected) + ", got " + std::string(j.type_name())};
}

namespace detail {

bool IsNull(const nlohmann::json& j) {
    return j.is_null();
}

std::optional<std::int64_t> AsInteger(const nlohmann::json& j) {
    // Goes by how the number was written: 3 is accepted, 3.0 is a floating-point value and is
    // refused.
    if (!j.is_number_integer()) {
        return std::nullopt;
    }
    return j.get<std::int64_t>();
}

std::optional<double> AsNumber(const nlohmann::json& j) {
    // Integers count as numbers too, so a float field accepts 2 as well as 2.0.
    if (!j.is_number()) {
        return std::nullopt;
    }
    return j.get<double>();
}

std::optional<std::string> AsString(const nlohmann::json& j) {
    if (!j.is_string()) {
        return std::nullopt;
    }
    return j.get<std::string>();
}

std::optional<size_t> ArraySize(const nlohmann::json& j) {
    if (!j.is_array()) {
        return std::nullopt;
    }
    return j.size();
}

// The index must be below ArraySize(); the const operator[] does not check it.
const nlohmann::json& ArrayItem(const nlohmann::json& j, size_t i) {
    return j[i];
}

// A failure midway leaves the earlier elements written, so `out` is meaningful only on success;
// Floats() drops its array otherwise.
Status FloatsInto(const nlohmann::json& j, float* out, size_t n) {
    auto fail = [n] { return Error{"expected an array of " + std::to_string(n) + " numbers"}; };
    if (!j.is_array() || j.size() != n) {
        return fail();
    }
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            return fail();
        }
        out[i] = j[i].get<float>();
    }
    return Status::Success();
}

Result<Color> ParseColor(const nlohmann::json& j) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Sizes 7 and 9 are the '#' plus three or four pairs of digits. Checking every digit here
        // means strtol below cannot meet anything but hex.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto byte = [&](size_t at) {
                return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) /
                       255.0f;
            };
            // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because no
            // fourth pair is present.
            return Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        }
        return Error{"expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\""};
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha keeps its 1 when only three components are given. Array components are taken as
        // they are, neither divided by 255 nor clamped.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                return Error{"expected colour components as numbers"};
            }
            v[i] = j[i].get<float>();
        }
        return Color{v[0], v[1], v[2], v[3]};
    }
    return Error{"expected a colour [r,g,b,a] or \"#RRGGBB\""};
}

Result<std::string> RefPath(const nlohmann::json& j, const char* key) {
    // The key must be the only one, so an object with extra members is refused. contains() has to
    // come before j[key], which on a const value requires the key to exist.
    if (j.is_object() && j.size() == 1 && j.contains(key) && j[key].is_string()) {
        return j[key].get<std::string>();
    }
    return Error{std::string("expected {\"") + key + "\": \"path\"} or null"};
}

// The path is looked up while decoding, so a wrong one is reported then and not once per copy.
Result<int> RefNode(const nlohmann::json& j, DecodeContext& ctx) {
    auto path = RefPath(j, "ref");
    if (!path) {
        return Error{path.ErrorText()};
    }
    return ctx.ObjectNode(*path);
}

Result<int> ComponentRefIndex(DecodeContext& ctx, int node, std::type_index type) {
    return ctx.ComponentOnNode(node, type);
}

Ref<SceneObject> InstanceObject(const InstanceContext& inst, int node) {
    return Ref<SceneObject>(inst.ObjectAt(node));
}

Ref<Component> InstanceComponent(const InstanceContext& inst, int node, int index) {
    return Ref<Component>(inst.ComponentAt(node, index));
}

// The result is type-erased; the asset codec casts it back with static_pointer_cast, so the
// context must return an object of exactly the requested kind.
Result<std::shared_ptr<void>> LoadAsset(DecodeContext& ctx, std::type_index kind,
                                        const nlohmann::json& j) {
    std::string path;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (auto p = RefPath(j, "asset"); p) {
        path = *p;
    } else {
        // Replaces the error from RefPath(), which would mention only the object form.
        return Error{"expected an asset path \"Folder/Name\" or {\"asset\": \"Folder/Name\"}"};
    }
    return ctx.Asset(kind, path);
}

} // namespace detail

Result<Producer<bool>> FieldCodec<bool, void>::Decode(const nlohmann::json& j, DecodeContext&) {
    if (!j.is_boolean()) {
        return TypeError("bool", j);
    }
    return Constant(j.get<bool>());
}

Result<Producer<std::string>> FieldCodec<std::string, void>::Decode(const nlohmann::json& j,
                                                                    DecodeContext&) {
    if (!j.is_string()) {
        return TypeError("string", j);
    }
    return Constant(j.get<std::string>());
}

Result<Producer<Vec2>> FieldCodec<Vec2, void>::Decode(const nlohmann::json& j, DecodeContext&) {
    auto f = detail::Floats<2>(j);
    if (!f) {
        return Error{f.ErrorText()};
    }
    return Constant(Vec2{f->at(0), f->at(1)});
}

Result<Producer<Vec3>> FieldCodec<Vec3, void>::Decode(const nlohmann::json& j, DecodeContext&) {
    auto f = detail::Floats<3>(j);
    if (!f) {
        return Error{f.ErrorText()};
    }
    return Constant(Vec3{f->at(0), f->at(1), f->at(2)});
}

Result<Producer<Vec4>> FieldCodec<Vec4, void>::Decode(const nlohmann::json& j, DecodeContext&) {
    auto f = detail::Floats<4>(j);
    if (!f) {
        return Error{f.ErrorText()};
    }
    return Constant(Vec4{f->at(0), f->at(1), f->at(2), f->at(3)});
}

Result<Producer<Quat>> FieldCodec<Quat, void>::Decode(const nlohmann::json& j, DecodeContext&) {
    auto f = detail::Floats<3>(j);
    if (!f) {
        // Cuts the 9 characters of "expected " from the FloatsInto() message, leaving "expected
        // Euler angles an array of 3 numbers". The two texts must be changed together.
        return Error{"expected Euler angles " + f.ErrorText().substr(9)};
    }
    return Constant(Quat::Euler({f->at(0), f->at(1), f->at(2)}));
}

Result<Producer<Color>> FieldCodec<Color, void>::Decode(const nlohmann::json& j, DecodeContext&) {
    auto c = detail::ParseColor(j);
    if (!c) {
        return Error{c.ErrorText()};
    }
    return Constant(*c);
}

Result<Producer<Ref<SceneObject>>>
FieldCodec<Ref<SceneObject>, void>::Decode(const nlohmann::json& j, DecodeContext& ctx) {
    if (j.is_null()) {
        return Constant(Ref<SceneObject>{});
    }
    auto node = detail::RefNode(j, ctx);
    if (!node) {
        return Error{node.ErrorText()};
    }
    // Captures the index, not an object, so each copy of the template refers to its own child.
    return Producer<Ref<SceneObject>>{
        [n = *node](const InstanceContext& inst) { return detail::InstanceObject(inst, n); }};
}

} // namespace engine
