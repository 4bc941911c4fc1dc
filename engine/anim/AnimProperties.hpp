#pragma once
// What a clip curve can animate: the built-in object properties, the colour of UI graphics
// ("Graphic", "Image", "RawImage", "Text"), and what other component types register (a
// renderer's colour, a component's float that feeds a material). A property writes `dims` floats.
#include "engine/base/Math.hpp"
#include "engine/scene/SceneObject.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct AnimProperty {
    int dims = 1;
    // Finds the component the property lives on (null for object properties).
    std::function<Component*(SceneObject&)> find;
    std::function<void(SceneObject&, Component*, const float*)> set;
    bool needsComponent = false;
};

class AnimProperties {
  public:
    // `type` "" looks up the built-ins: active, position, rotation, scale, anchoredPosition.
    static const AnimProperty* Find(std::string_view type, std::string_view property);

    template <typename T>
    static void RegisterColor(std::string type, std::string property, void (*set)(T&, Color)) {
        Add(std::move(type), std::move(property),
            {4, FindOf<T>(),
             [set](SceneObject&, Component* c, const float* v) {
                 set(static_cast<T&>(*c), Color{v[0], v[1], v[2], v[3]});
             },
             true});
    }
    template <typename T>
    static void RegisterFloat(std::string type, std::string property, void (*set)(T&, float)) {
        Add(std::move(type), std::move(property),
            {1, FindOf<T>(),
             [set](SceneObject&, Component* c, const float* v) { set(static_cast<T&>(*c), v[0]); },
             true});
    }
    // A component's own field: RegisterFloat<Glow>("Glow", "material_float", &Glow::level).
    template <typename T, typename C>
    static void RegisterFloat(std::string type, std::string property, float C::*field) {
        Add(std::move(type), std::move(property),
            {1, FindOf<T>(),
             [field](SceneObject&, Component* c, const float* v) {
                 static_cast<T&>(*c).*field = v[0];
             },
             true});
    }
    template <typename T, typename C>
    static void RegisterColor(std::string type, std::string property, Color C::*field) {
        Add(std::move(type), std::move(property),
            {4, FindOf<T>(),
             [field](SceneObject&, Component* c, const float* v) {
                 static_cast<T&>(*c).*field = Color{v[0], v[1], v[2], v[3]};
             },
             true});
    }
    static void Add(std::string type, std::string property, AnimProperty info);
    // Properties named by a prefix and any rest ("material." + a material property's name):
    // `make` gets the rest and gives the property, or nothing when the rest names none.
    using Maker = std::function<std::optional<AnimProperty>(std::string_view rest)>;
    static void AddFamily(std::string type, std::string prefix, Maker make);

  private:
    template <typename T> static std::function<Component*(SceneObject&)> FindOf() {
        return [](SceneObject& o) -> Component* { return o.GetComponent<T>(); };
    }
};

} // namespace engine
