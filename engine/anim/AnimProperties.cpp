#include "engine/anim/AnimProperties.hpp"

#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <map>
#include <utility>

namespace engine {
namespace {

using Key = std::pair<std::string, std::string>;

std::map<Key, AnimProperty, std::less<>>& Table() {
    static std::map<Key, AnimProperty, std::less<>> table = [] {
        std::map<Key, AnimProperty, std::less<>> t;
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

} // namespace

const AnimProperty* AnimProperties::Find(std::string_view type, std::string_view property) {
    auto& t = Table();
    auto it = t.find(Key{std::string(type), std::string(property)});
    return it == t.end() ? nullptr : &it->second;
}

void AnimProperties::Add(std::string type, std::string property, AnimProperty info) {
    Table()[{std::move(type), std::move(property)}] = std::move(info);
}

} // namespace engine
