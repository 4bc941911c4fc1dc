#include "engine/scene/FieldCodec.hpp"

#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"

#include <cstdlib>

namespace engine::detail {

Result<Color> ParseColor(const nlohmann::json& j) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto byte = [&](size_t at) {
                return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) /
                       255.0f;
            };
            return Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        }
        return Error{"expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\""};
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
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
    if (j.is_object() && j.size() == 1 && j.contains(key) && j[key].is_string()) {
        return j[key].get<std::string>();
    }
    return Error{std::string("expected {\"") + key + "\": \"path\"} or null"};
}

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

Result<std::shared_ptr<void>> LoadAsset(DecodeContext& ctx, std::type_index kind,
                                        const nlohmann::json& j) {
    std::string path;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (auto p = RefPath(j, "asset"); p) {
        path = *p;
    } else {
        return Error{"expected an asset path \"Folder/Name\" or {\"asset\": \"Folder/Name\"}"};
    }
    return ctx.Asset(kind, path);
}

} // namespace engine::detail
