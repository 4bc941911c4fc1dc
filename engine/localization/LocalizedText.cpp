/*
 * Keeps a Text widget on the same object showing one key. Awake finds the widget, and Localize
 * hands it to Localization::Show on enabling and on each language change, then logs a key that is
 * missing or has no text.
 */
#include "engine/localization/LocalizedText.hpp"

#include "engine/base/PlatformLog.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/localization/RegisterTypes.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

namespace engine {

void localization::RegisterLocalizedText() {
    // The method name must equal Localization::ChangedMessage, or a language switch no longer
    // reaches Localize.
    TypeRegistry::Register<LocalizedText>("LocalizedText")
        .Field("key", &LocalizedText::key)
        .Field("uppercase", &LocalizedText::uppercase)
        .Method("ChangedLanguage", &LocalizedText::Localize);
}

void LocalizedText::Awake() {
    text_ = GetComponent<Text>();
    if (!text_) {
        PlatformLog::Error("LocalizedText on " + Object().Name() + ": no text to show");
    }
}

void LocalizedText::Localize() {
    Text* text = text_.Get();
    // Quiet when Awake found no widget, as it has logged that.
    if (!text) {
        return;
    }
    auto& layer = GetWorld().GetService<Localization>();
    switch (layer.Show(*text, key, uppercase)) {
    case Localization::Shown::NoKey:
        PlatformLog::Error("LocalizedText on " + Object().Name() + ": no key");
        break;
    case Localization::Shown::NoText:
        PlatformLog::Error("LocalizedText on " + Object().Name() + ": no text for \"" + key +
                           "\" in " + layer.CurrentLanguage());
        break;
    case Localization::Shown::Text:
        break;
    }
}

} // namespace engine
