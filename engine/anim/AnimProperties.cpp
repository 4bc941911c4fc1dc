/*
 * Maps a pair of component type and property name to the setter that writes sampled floats into an
 * object or component. The map starts with the built-ins, and Add puts further entries in or
 * replaces them. Find looks there first, then asks the families, and stores what a family makes in
 * the same map. Callers keep the returned pointers, so entries must keep their addresses: std::map
 * does that on insertion, and nothing here erases.
 */
#include "engine/anim/AnimProperties.hpp"

#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <map>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Key = std::pair<std::string, std::string>;

// Built on first use, so a registration made during static initialisation still finds the
// built-ins in place.
std::map<Key, AnimProperty, std::less<>>& Table() {
    static std::map<Key, AnimProperty, std::less<>> table = [] {
        std::map<Key, AnimProperty, std::less<>> t;
        // A value of exactly 0.5 counts as inactive, since the test is strictly greater.
        t[{"", "active"}] = {
            1, nullptr,
            [](SceneObject& o, Component*, const float* v) { o.SetActive(v[0] > 0.5f); }, false};
        t[{"", "position"}] = {3, nullptr,
                               [](SceneObject& o, Component*, const float* v) {
                                   o.GetTransform().localPosition = {v[0], v[1], v[2]};
                               },
                               false};
        t[{"", "rotation"}] = {3, nullptr,
                               [](SceneObject& o, Component*, const float* v) {
                                   o.GetTransform().SetLocalEulerAngles({v[0], v[1], v[2]});
                               },
                               false};
        t[{"", "scale"}] = {3, nullptr,
                            [](SceneObject& o, Component*, const float* v) {
                                o.GetTransform().localScale = {v[0], v[1], v[2]};
                            },
                            false};
        t[{"", "anchoredPosition"}] = {
            2, [](SceneObject& o) -> Component* { return o.GetComponent<RectTransform>(); },
            [](SceneObject&, Component* c, const float* v) {
                static_cast<RectTransform*>(c)->anchoredPosition = {v[0], v[1]};
            },
            true};
        // One setter serves the four types: the cast to Graphic is valid because each finder
        // returns a Graphic or a type derived from it.
        auto graphicColour = [](auto find) {
            return AnimProperty{4, find,
                                [](SceneObject&, Component* c, const float* v) {
                                    static_cast<Graphic*>(c)->color = {v[0], v[1], v[2], v[3]};
                                },
                                true};
        };
        t[{"Graphic", "color"}] =
            graphicColour([](SceneObject& o) -> Component* { return o.GetComponent<Graphic>(); });
        t[{"Image", "color"}] =
            graphicColour([](SceneObject& o) -> Component* { return o.GetComponent<Image>(); });
        t[{"RawImage", "color"}] =
            graphicColour([](SceneObject& o) -> Component* { return o.GetComponent<RawImage>(); });
        t[{"Text", "color"}] =
            graphicColour([](SceneObject& o) -> Component* { return o.GetComponent<Text>(); });
        return t;
    }();
    return table;
}

struct Family {
    std::string type;
    std::string prefix;
    AnimProperties::Maker make;
};

std::vector<Family>& Families() {
    static std::vector<Family> families;
    return families;
}

} // namespace

const AnimProperty* AnimProperties::Find(std::string_view type, std::string_view property) {
    auto& t = Table();
    Key key{std::string(type), std::string(property)};
    auto it = t.find(key);
    if (it != t.end()) {
        return &it->second;
    }
    // NOTE: a family's member is made once, when a clip first names it, and kept like any other.
    for (const Family& f : Families()) {
        // The rest must not be empty. With the prefix "material.", the property "material.glow"
        // passes "glow" to the maker, while "material." alone is passed over.
        if (f.type == type && property.starts_with(f.prefix) && property.size() > f.prefix.size()) {
            if (auto made = f.make(property.substr(f.prefix.size()))) {
                return &(t[std::move(key)] = std::move(*made));
            }
        }
    }
    // A failed lookup is not stored, so the families are asked again next time and one added later
    // can still supply the property.
    return nullptr;
}

// Families are tried in the order they were added, and the first to return a property wins.
void AnimProperties::AddFamily(std::string type, std::string prefix, Maker make) {
    Families().push_back({std::move(type), std::move(prefix), std::move(make)});
}

// Adding a pair that exists assigns over the entry in place: pointers handed out earlier stay
// valid and see the new setter.
void AnimProperties::Add(std::string type, std::string property, AnimProperty info) {
    Table()[{std::move(type), std::move(property)}] = std::move(info);
}

} // namespace engine
