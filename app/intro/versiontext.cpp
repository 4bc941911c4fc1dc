/*
 * Builds one line of version and device text and writes it into a UI text. Awake looks the text up
 * and fills it, and OnEnable builds the line afresh and writes it again.
 */
#include "app/intro/versiontext.hpp"

#include "app/core/Log.hpp"
#include "app/intro/RegisterTypes.hpp"
#include "device/info/Info.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Text.hpp"

namespace app {

void intro_module::Registerversiontext() {
    engine::TypeRegistry::Register<versiontext>("versiontext");
}

std::string versiontext::getVersion() const {
    const device::Info& info = GetWorld().GetService<device::Info>();
    return "version: " + info.ApplicationVersion() + " " + "device: " + info.DeviceModel();
}

void versiontext::Awake() {
    _textComponent = GetComponent<engine::Text>();
    if (!_textComponent) {
        Log::Error("Text component missing!");
        SetEnabled(false);
        return;
    }
    _textComponent->SetText(getVersion());
}

void versiontext::OnEnable() {
    // Null when Awake found no text component; that was logged there, so nothing more is reported.
    if (engine::Text* text = _textComponent.Get()) {
        text->SetText(getVersion());
    }
}

} // namespace app
