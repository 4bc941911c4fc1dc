/*
 * Decodes pairs of sprite and language from JSON and puts the sprite of the current language on a
 * UI image. Awake stores the image reference that Localize needs; enabling the component and
 * ChangedLanguage both end in Localize, which picks the entry through ImageFor.
 */
#include "app/localization/LocalizeImage.hpp"

#include "app/localization/LocalizeUIText.hpp"
#include "app/localization/RegisterTypes.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace engine {

// {"sprite": "UI/Lettering/Title_PL", "language": "PL"}
template <> struct FieldCodec<app::LocalizationImage, void> {
    static Result<Producer<app::LocalizationImage>> Decode(const nlohmann::json& j,
                                                           DecodeContext& ctx) {
        // Both keys must be known to exist, because operator[] on a const JSON object has
        // undefined behaviour for a missing key.
        if (!j.is_object() || !j.contains("language") || !j.contains("sprite")) {
            return TypeError("{\"sprite\": path, \"language\": code}", j);
        }
        auto language = FieldCodec<std::string>::Decode(j["language"], ctx);
        if (!language) {
            return Error{"language: " + language.ErrorText()};
        }
        auto sprite = FieldCodec<std::shared_ptr<Sprite>>::Decode(j["sprite"], ctx);
        if (!sprite) {
            return Error{"sprite: " + sprite.ErrorText()};
        }
        // Decoding yields producers, not finished values: the sprite and the language are made
        // when this lambda runs with an InstanceContext.
        return Producer<app::LocalizationImage>{
            [language = std::move(language.Value()),
             sprite = std::move(sprite.Value())](const InstanceContext& inst) {
                return app::LocalizationImage{sprite(inst), language(inst)};
            }};
    }
};

} // namespace engine

namespace app {

void localization::RegisterLocalizeImage() {
    engine::TypeRegistry::Register<LocalizeImage>("LocalizeImage")
        .Field("images", &LocalizeImage::images)
        .Method("ChangedLanguage", &LocalizeImage::ChangedLanguage);
}

const LocalizationImage* ImageFor(std::span<const LocalizationImage> images,
                                  std::string_view language) {
    auto same = [language](const LocalizationImage& image) {
        // The four-iterator form also compares lengths, so "pl" matches "PL" but "P" does not. The
        // casts matter because toupper is undefined for negative char values.
        return std::equal(image.language.begin(), image.language.end(), language.begin(),
                          language.end(), [](char a, char b) {
                              return std::toupper(static_cast<unsigned char>(a)) ==
                                     std::toupper(static_cast<unsigned char>(b));
                          });
    };
    auto it = std::find_if(images.begin(), images.end(), same);
    // The pointer leads into the caller's own entries and is valid only as long as they are.
    return it == images.end() ? nullptr : &*it;
}

void LocalizeImage::Awake() {
    _imageComponent = OwnWidget<engine::Image>(*this, "Image component missing!");
}

void LocalizeImage::Localize() {
    engine::Image* image = _imageComponent.Get();
    if (!image) {
        return;
    }
    const std::string& language = GetWorld().GetService<engine::Localization>().CurrentLanguage();
    if (const LocalizationImage* entry = ImageFor(images, language)) {
        image->sprite = entry->sprite;
    } else {
        // Without an entry the image keeps the sprite it had, and the log names the object and the
        // language.
        engine::PlatformLog::Error(LocalizedPlace(*this, " NO IMAGE FOR " + language));
    }
}

} // namespace app
