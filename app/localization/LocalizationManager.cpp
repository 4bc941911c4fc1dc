/*
 * Answers image and text lookups from the engine's localization service. The constructor takes
 * that service from the world and keeps a reference, so it must outlive this object.
 */
#include "app/localization/LocalizationManager.hpp"

#include "app/core/InjectionBinder.hpp"
#include "app/localization/LocalizeImage.hpp"
#include "app/localization/RegisterTypes.hpp"
#include "engine/localization/Localization.hpp"

namespace app {

void localization::RegisterLocalizationManager() {
    InjectionRegistry::Register<ILocalization, LocalizationManager>("LocalizationManager");
}

LocalizationManager::LocalizationManager(engine::World& world)
    : layer_(world.GetService<engine::Localization>()) {}

std::shared_ptr<engine::Sprite>
LocalizationManager::GetImage(std::span<const LocalizationImage> images) {
    // The language is read on each call, so the next lookup follows a language change.
    const LocalizationImage* image = ImageFor(images, layer_.CurrentLanguage());
    return image ? image->sprite : nullptr;
}

const std::string& LocalizationManager::GetText(std::string_view localizeKey, bool isUppercase) {
    return layer_.Text(localizeKey, isUppercase);
}

} // namespace app
