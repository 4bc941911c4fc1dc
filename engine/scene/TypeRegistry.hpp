#pragma once
// Registered component types: a name, a factory, the fields a template may set and the
// operations that can be called by name (messages, animation events, pointer relays). A type is
// registered once, from its module's RegisterTypes (see cmake/Modules.cmake):
//
//   void ui::RegisterButton() {
//       TypeRegistry::Register<Button>("Button")
//           .Base<Selectable>()
//           .Field("interactable", &Button::interactable)
//           .Method("Press", &Button::Press);
//   }
#include "engine/base/Result.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/FieldCodec.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine {

class SceneObject;
struct TypeInfo;

// Argument of an operation called by name.
using MessageArg = std::variant<std::monostate, int, float, std::string>;

// What a field decoder may ask of the template being loaded.
class DecodeContext {
  public:
    virtual ~DecodeContext() = default;
    // Node index of an object of the template by path ("" or "." is the template's root).
    virtual Result<int> ObjectNode(std::string_view path) = 0;
    // Index of the first component on `node` of a type that is `type`, or an error.
    virtual Result<int> ComponentOnNode(int node, std::type_index type) = 0;
    // An asset by resource path, loaded now and kept by the template.
    virtual Result<std::shared_ptr<void>> Asset(std::type_index kind, std::string_view path) = 0;
};

// What a field setter may ask of the copy being made.
class InstanceContext {
  public:
    virtual ~InstanceContext() = default;
    virtual SceneObject* ObjectAt(int node) const = 0;
    virtual Component* ComponentAt(int node, int index) const = 0;
};

using FieldSetter = std::function<void(Component&, const InstanceContext&)>;

struct FieldInfo {
    std::string name;
    std::function<Result<FieldSetter>(const nlohmann::json&, DecodeContext&)> decode;
    // The kind of asset the field names by resource path, or void (what the asset service
    // prepares ahead of a template).
    std::type_index asset = typeid(void);
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MessageArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type;
    std::vector<std::type_index> bases; // declared direct bases, looked up when asked
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    bool IsA(std::type_index t) const;
};

template <typename T> class TypeBuilder;

class TypeRegistry {
  public:
    template <typename T> static TypeBuilder<T> Register(std::string name);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static const std::vector<std::unique_ptr<TypeInfo>>& All();
    static TypeInfo& Add(std::string name, std::type_index type,
                         std::function<std::unique_ptr<Component>()> create);
};

template <typename T> class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A registered base's fields and operations are inherited; any base counts for IsA.
    // NOTE: bases are looked up when asked, so registration order across files does not matter.
    template <typename B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>, "not a base");
        info_.bases.push_back(typeid(B));
        return *this;
    }

    template <typename M, typename C> TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of another type");
        info_.fields.push_back(
            {std::move(name),
             [member](const nlohmann::json& j, DecodeContext& ctx) -> Result<FieldSetter> {
                 auto produced = FieldCodec<M>::Decode(j, ctx);
                 if (!produced.Ok()) {
                     return Error{produced.ErrorText()};
                 }
                 return FieldSetter{[member, p = std::move(produced.Value())](
                                        Component& c, const InstanceContext& inst) {
                     static_cast<T&>(c).*member = p(inst);
                 }};
             },
             AssetKindOf<M>::Kind()});
        return *this;
    }

    // A field set through a function (for values with side effects, such as a widget's text).
    template <typename V, typename Fn> TypeBuilder& Property(std::string name, Fn setter) {
        info_.fields.push_back(
            {std::move(name),
             [setter](const nlohmann::json& j, DecodeContext& ctx) -> Result<FieldSetter> {
                 auto produced = FieldCodec<V>::Decode(j, ctx);
                 if (!produced.Ok()) {
                     return Error{produced.ErrorText()};
                 }
                 return FieldSetter{[setter, p = std::move(produced.Value())](
                                        Component& c, const InstanceContext& inst) {
                     setter(static_cast<T&>(c), p(inst));
                 }};
             }});
        return *this;
    }

    template <typename C> TypeBuilder& Method(std::string name, void (C::*fn)()) {
        info_.methods.push_back({std::move(name), [fn](Component& c, const MessageArg&) {
                                     (static_cast<T&>(c).*fn)();
                                 }});
        return *this;
    }
    template <typename C, typename A> TypeBuilder& Method(std::string name, void (C::*fn)(A)) {
        using Arg = std::decay_t<A>;
        info_.methods.push_back({std::move(name), [fn](Component& c, const MessageArg& a) {
                                     Arg value{};
                                     if (auto* v = std::get_if<Arg>(&a)) {
                                         value = *v;
                                     }
                                     (static_cast<T&>(c).*fn)(value);
                                 }});
        return *this;
    }

    operator bool() const { return true; }

  private:
    TypeInfo& info_;
};

template <typename T> TypeBuilder<T> TypeRegistry::Register(std::string name) {
    TypeInfo& info = Add(std::move(name), typeid(T), []() -> std::unique_ptr<Component> {
        if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
            return nullptr;
        } else {
            return std::make_unique<T>();
        }
    });
    return TypeBuilder<T>(info);
}

// Calls a registered operation by name on a component; false when it has none of that name.
bool CallMethod(Component& component, std::string_view name, const MessageArg& arg = {});

} // namespace engine
