#pragma once
// How template JSON values become field values. One codec per field type; a field of a type
// without a codec does not compile.
//   bool, int, float, double, string; [x,y], [x,y,z], [x,y,z,w]; colours as [r,g,b,a] or
//   "#RRGGBB[AA]"; rotations as Euler degrees [x,y,z]; enums by name or number; lists;
//   {"ref": "Child/Path"} for objects and components of the same template ("" is the root);
//   assets by resource path, "Path" or {"asset": "Path"}; null leaves a reference empty.
#include "engine/base/Math.hpp"
#include "engine/base/Result.hpp"
#include "engine/scene/Ref.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;
class Component;
class DecodeContext;
class InstanceContext;

template <typename T> using Producer = std::function<T(const InstanceContext&)>;
// Decodes one JSON value into a producer of T, so that references resolve per copy.
template <typename T, typename Enable = void> struct FieldCodec;

template <typename T> Result<Producer<T>> Constant(T value) {
    return Producer<T>{[v = std::move(value)](const InstanceContext&) { return v; }};
}

inline Error TypeError(std::string_view expected, const nlohmann::json& j) {
    return Error{"expected " + std::string(expected) + ", got " + std::string(j.type_name())};
}

// Enums list their names with a function found by argument-dependent lookup:
//   constexpr auto EnumNames(MyEnum*) { return std::array{std::pair{"A", MyEnum::A}, ...}; }
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames(static_cast<E*>(nullptr));
};

template <typename E> std::string_view EnumName(E value) {
    if constexpr (NamedEnum<E>) {
        for (auto [n, v] : EnumNames(static_cast<E*>(nullptr))) {
            if (v == value) {
                return n;
            }
        }
    }
    return {};
}

template <> struct FieldCodec<bool, void> {
    static Result<Producer<bool>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (!j.is_boolean()) {
            return TypeError("bool", j);
        }
        return Constant(j.get<bool>());
    }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Result<Producer<T>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (!j.is_number_integer()) {
            return TypeError("integer", j);
        }
        return Constant(j.get<T>());
    }
};

template <typename T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Result<Producer<T>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (!j.is_number()) {
            return TypeError("number", j);
        }
        return Constant(j.get<T>());
    }
};

template <> struct FieldCodec<std::string, void> {
    static Result<Producer<std::string>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (!j.is_string()) {
            return TypeError("string", j);
        }
        return Constant(j.get<std::string>());
    }
};

template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Result<Producer<E>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (j.is_number_integer()) {
            return Constant(static_cast<E>(j.get<int>()));
        }
        if constexpr (NamedEnum<E>) {
            if (j.is_string()) {
                for (auto [n, v] : EnumNames(static_cast<E*>(nullptr))) {
                    if (j.get<std::string>() == n) {
                        return Constant(v);
                    }
                }
                return Error{"unknown value \"" + j.get<std::string>() + "\""};
            }
        }
        return TypeError("enum name or number", j);
    }
};

namespace detail {
template <size_t N> Result<std::array<float, N>> Floats(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != N) {
        return Error{"expected an array of " + std::to_string(N) + " numbers"};
    }
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) {
        if (!j[i].is_number()) {
            return Error{"expected an array of " + std::to_string(N) + " numbers"};
        }
        out[i] = j[i].get<float>();
    }
    return out;
}
Result<Color> ParseColor(const nlohmann::json& j);
} // namespace detail

template <> struct FieldCodec<Vec2, void> {
    static Result<Producer<Vec2>> Decode(const nlohmann::json& j, DecodeContext&) {
        auto f = detail::Floats<2>(j);
        if (!f) {
            return Error{f.ErrorText()};
        }
        return Constant(Vec2{f->at(0), f->at(1)});
    }
};
template <> struct FieldCodec<Vec3, void> {
    static Result<Producer<Vec3>> Decode(const nlohmann::json& j, DecodeContext&) {
        auto f = detail::Floats<3>(j);
        if (!f) {
            return Error{f.ErrorText()};
        }
        return Constant(Vec3{f->at(0), f->at(1), f->at(2)});
    }
};
template <> struct FieldCodec<Vec4, void> {
    static Result<Producer<Vec4>> Decode(const nlohmann::json& j, DecodeContext&) {
        auto f = detail::Floats<4>(j);
        if (!f) {
            return Error{f.ErrorText()};
        }
        return Constant(Vec4{f->at(0), f->at(1), f->at(2), f->at(3)});
    }
};
template <> struct FieldCodec<Quat, void> {
    static Result<Producer<Quat>> Decode(const nlohmann::json& j, DecodeContext&) {
        auto f = detail::Floats<3>(j);
        if (!f) {
            return Error{"expected Euler angles " + f.ErrorText().substr(9)};
        }
        return Constant(Quat::Euler({f->at(0), f->at(1), f->at(2)}));
    }
};
template <> struct FieldCodec<Color, void> {
    static Result<Producer<Color>> Decode(const nlohmann::json& j, DecodeContext&) {
        auto c = detail::ParseColor(j);
        if (!c) {
            return Error{c.ErrorText()};
        }
        return Constant(*c);
    }
};

template <typename T> struct FieldCodec<std::vector<T>, void> {
    static Result<Producer<std::vector<T>>> Decode(const nlohmann::json& j, DecodeContext& ctx) {
        if (!j.is_array()) {
            return TypeError("array", j);
        }
        std::vector<Producer<T>> items;
        for (size_t i = 0; i < j.size(); ++i) {
            auto p = FieldCodec<T, void>::Decode(j[i], ctx);
            if (!p) {
                return Error{"[" + std::to_string(i) + "]: " + p.ErrorText()};
            }
            items.push_back(std::move(p.Value()));
        }
        return Producer<std::vector<T>>{[items = std::move(items)](const InstanceContext& inst) {
            std::vector<T> out;
            out.reserve(items.size());
            for (const auto& p : items) {
                out.push_back(p(inst));
            }
            return out;
        }};
    }
};

namespace detail {
Result<std::string> RefPath(const nlohmann::json& j, const char* key);
// The template node a {"ref": "path"} value points at.
Result<int> RefNode(const nlohmann::json& j, DecodeContext& ctx);
Result<int> ComponentRefIndex(DecodeContext& ctx, int node, std::type_index type);
Ref<SceneObject> InstanceObject(const InstanceContext& inst, int node);
Ref<Component> InstanceComponent(const InstanceContext& inst, int node, int index);
Result<std::shared_ptr<void>> LoadAsset(DecodeContext& ctx, std::type_index kind,
                                        const nlohmann::json& j);
} // namespace detail

template <> struct FieldCodec<Ref<SceneObject>, void> {
    static Result<Producer<Ref<SceneObject>>> Decode(const nlohmann::json& j, DecodeContext& ctx) {
        if (j.is_null()) {
            return Constant(Ref<SceneObject>{});
        }
        auto node = detail::RefNode(j, ctx);
        if (!node) {
            return Error{node.ErrorText()};
        }
        return Producer<Ref<SceneObject>>{
            [n = *node](const InstanceContext& inst) { return detail::InstanceObject(inst, n); }};
    }
};

template <typename T> struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static Result<Producer<Ref<T>>> Decode(const nlohmann::json& j, DecodeContext& ctx) {
        if (j.is_null()) {
            return Constant(Ref<T>{});
        }
        auto node = detail::RefNode(j, ctx);
        if (!node) {
            return Error{node.ErrorText()};
        }
        auto index = detail::ComponentRefIndex(ctx, *node, typeid(T));
        if (!index) {
            return Error{index.ErrorText()};
        }
        return Producer<Ref<T>>{[n = *node, i = *index](const InstanceContext& inst) {
            Ref<Component> c = detail::InstanceComponent(inst, n, i);
            return Ref<T>(dynamic_cast<T*>(c.Raw()), c.Token());
        }};
    }
};

// Asset types say so with `using AssetTag = void;`.
template <typename A> struct FieldCodec<std::shared_ptr<A>, std::void_t<typename A::AssetTag>> {
    static Result<Producer<std::shared_ptr<A>>> Decode(const nlohmann::json& j,
                                                       DecodeContext& ctx) {
        if (j.is_null()) {
            return Constant(std::shared_ptr<A>{});
        }
        auto asset = detail::LoadAsset(ctx, typeid(A), j);
        if (!asset) {
            return Error{asset.ErrorText()};
        }
        return Constant(std::static_pointer_cast<A>(asset.Value()));
    }
};

} // namespace engine
