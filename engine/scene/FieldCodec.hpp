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

// NOTE: declarations only; the JSON is read in FieldCodec.cpp, so the many files that register
// types do without the library's headers.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

Error TypeError(std::string_view expected, const nlohmann::json& j);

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

// What the codec templates read of a JSON value; empty when the value is of another kind.
namespace detail {
bool IsNull(const nlohmann::json& j);
std::optional<std::int64_t> AsInteger(const nlohmann::json& j);
std::optional<double> AsNumber(const nlohmann::json& j);
std::optional<std::string> AsString(const nlohmann::json& j);
std::optional<size_t> ArraySize(const nlohmann::json& j);
const nlohmann::json& ArrayItem(const nlohmann::json& j, size_t i);
// Exactly n numbers into `out`.
Status FloatsInto(const nlohmann::json& j, float* out, size_t n);
template <size_t N> Result<std::array<float, N>> Floats(const nlohmann::json& j) {
    std::array<float, N> out{};
    if (Status read = FloatsInto(j, out.data(), N); !read) {
        return Error{read.ErrorText()};
    }
    return out;
}
Result<Color> ParseColor(const nlohmann::json& j);
} // namespace detail

template <> struct FieldCodec<bool, void> {
    static Result<Producer<bool>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Result<Producer<T>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (auto v = detail::AsInteger(j)) {
            return Constant(static_cast<T>(*v));
        }
        return TypeError("integer", j);
    }
};

template <typename T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Result<Producer<T>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (auto v = detail::AsNumber(j)) {
            return Constant(static_cast<T>(*v));
        }
        return TypeError("number", j);
    }
};

template <> struct FieldCodec<std::string, void> {
    static Result<Producer<std::string>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};

template <typename E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Result<Producer<E>> Decode(const nlohmann::json& j, DecodeContext&) {
        if (auto v = detail::AsInteger(j)) {
            return Constant(static_cast<E>(static_cast<int>(*v)));
        }
        if constexpr (NamedEnum<E>) {
            if (auto name = detail::AsString(j)) {
                for (auto [n, v] : EnumNames(static_cast<E*>(nullptr))) {
                    if (*name == n) {
                        return Constant(v);
                    }
                }
                return Error{"unknown value \"" + *name + "\""};
            }
        }
        return TypeError("enum name or number", j);
    }
};

template <> struct FieldCodec<Vec2, void> {
    static Result<Producer<Vec2>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<Vec3, void> {
    static Result<Producer<Vec3>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<Vec4, void> {
    static Result<Producer<Vec4>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<Quat, void> {
    static Result<Producer<Quat>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};
template <> struct FieldCodec<Color, void> {
    static Result<Producer<Color>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};

template <typename T> struct FieldCodec<std::vector<T>, void> {
    static Result<Producer<std::vector<T>>> Decode(const nlohmann::json& j, DecodeContext& ctx) {
        auto size = detail::ArraySize(j);
        if (!size) {
            return TypeError("array", j);
        }
        std::vector<Producer<T>> items;
        for (size_t i = 0; i < *size; ++i) {
            auto p = FieldCodec<T, void>::Decode(detail::ArrayItem(j, i), ctx);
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
    static Result<Producer<Ref<SceneObject>>> Decode(const nlohmann::json& j, DecodeContext& ctx);
};

template <typename T> struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static Result<Producer<Ref<T>>> Decode(const nlohmann::json& j, DecodeContext& ctx) {
        if (detail::IsNull(j)) {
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

// The asset kind a field of type M holds (a std::shared_ptr to an asset type), or void.
template <typename M, typename = void> struct AssetKindOf {
    static std::type_index Kind() { return typeid(void); }
};
template <typename A> struct AssetKindOf<std::shared_ptr<A>, std::void_t<typename A::AssetTag>> {
    static std::type_index Kind() { return typeid(A); }
};

// Asset types say so with `using AssetTag = void;`.
template <typename A> struct FieldCodec<std::shared_ptr<A>, std::void_t<typename A::AssetTag>> {
    static Result<Producer<std::shared_ptr<A>>> Decode(const nlohmann::json& j,
                                                       DecodeContext& ctx) {
        if (detail::IsNull(j)) {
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
