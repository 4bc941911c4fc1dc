#pragma once
// A cover whose pictures can be swapped: SetCover(key) finds the binding of that key (in any
// case) and gives each bound material pair the two textures of the binding.
#include "engine/assets/Texture.hpp"
#include "engine/render/Material.hpp"
#include "engine/scene/Component.hpp"

#include <memory>
#include <string>
#include <vector>

namespace app {

// A key-value pair record; in templates {"key": ..., "value": ...}.
template <typename K, typename V> struct KeyValueBinding {
    K key{};
    V value{};
};

// First texture -> second texture.
struct TexturesBinding
    : KeyValueBinding<std::shared_ptr<engine::Texture>, std::shared_ptr<engine::Texture>> {};
// A cover's key -> its two textures.
struct StringTexturesBinding : KeyValueBinding<std::string, TexturesBinding> {};
// First material -> second material (which may be empty).
struct MaterialsBinding
    : KeyValueBinding<std::shared_ptr<engine::Material>, std::shared_ptr<engine::Material>> {};

class CoverReplacementBehaviour : public engine::Component {
  public:
    std::vector<StringTexturesBinding> coverBindings;
    std::vector<MaterialsBinding> materials;

    void SetCover(std::string key);
};

} // namespace app
