#pragma once
// Text and pictures of the current language by key. LocalizationManager is the context's; a
// context without it (tests of the core alone) holds EmptyLocalization: every key answers an
// empty text and no picture.
#include "engine/assets/Texture.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace app {

// One picture of a localized image and the language code it belongs to ("EN", "PL"...).
struct LocalizationImage {
    std::shared_ptr<engine::Sprite> sprite;
    std::string language;
};

class ILocalization {
  public:
    virtual ~ILocalization() = default;
    virtual std::shared_ptr<engine::Sprite> GetImage(std::span<const LocalizationImage> images) = 0;
    // Valid until the language changes; a lookup of a text already shown allocates nothing.
    virtual const std::string& GetText(std::string_view key, bool isUppercase) = 0;
};

class EmptyLocalization : public ILocalization {
  public:
    std::shared_ptr<engine::Sprite> GetImage(std::span<const LocalizationImage>) override {
        return nullptr;
    }
    const std::string& GetText(std::string_view, bool) override {
        static const std::string none;
        return none;
    }
};

} // namespace app
