/*
 * Shows the text of a key on a UI text and logs why when it cannot. Awake stores the text
 * reference, and Localize hands it to the localization service and turns the result into a log
 * line. The place and missing-widget helpers also serve LocalizeImage.
 */
#include "app/localization/LocalizeUIText.hpp"

#include "app/localization/RegisterTypes.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace app {

void localization::RegisterLocalizeUIText() {
    engine::TypeRegistry::Register<LocalizeUIText>("LocalizeUIText")
        .Field("isUppercase", &LocalizeUIText::isUppercase)
        .Field("localizeKey", &LocalizeUIText::localizeKey)
        .Method("ChangedLanguage", &LocalizeUIText::ChangedLanguage);
}

std::string LocalizedPlace(const engine::Component& component, std::string_view what) {
    // Climbs to the root, so a "Title" two levels below "Menu" reads "Title in Menu NO TEXT"; a
    // root object names itself twice.
    const engine::SceneObject* top = &component.Object();
    while (top->Parent()) {
        top = top->Parent();
    }
    return component.Object().Name() + " in " + top->Name() + std::string(what);
}

// Keeps the log header out of the OwnWidget template's header.
void ReportMissingWidget(const char* missing) {
    engine::PlatformLog::Error(missing);
}

void LocalizeUIText::Awake() {
    _textComponent = OwnWidget<engine::Text>(*this, "Text component missing!");
}

void LocalizeUIText::Localize() {
    engine::Text* text = _textComponent.Get();
    // Awake has already reported the missing text.
    if (!text) {
        return;
    }
    auto& layer = GetWorld().GetService<engine::Localization>();
    switch (layer.Show(*text, localizeKey, isUppercase)) {
    case engine::Localization::Shown::NoKey:
        engine::PlatformLog::Error(LocalizedPlace(*this, " NO LOCALIZATION KEY"));
        break;
    case engine::Localization::Shown::NoText:
        engine::PlatformLog::Error(LocalizedPlace(*this, " NO TEXT"));
        break;
    case engine::Localization::Shown::Text:
        break;
    }
}

} // namespace app
