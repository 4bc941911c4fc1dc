#pragma once
// Placed on a scene object with a UI text: shows the text of `localizeKey` in the current
// language whenever it is enabled and on "ChangedLanguage". When no table could be read at all,
// the text the template gave (English) stays.
#include "engine/scene/Component.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace app {

class LocalizeUIText : public engine::Component {
  public:
    engine::Ref<engine::Text> _textComponent;
    bool isUppercase = false;
    std::string localizeKey;

    void Localize();
    void ChangedLanguage() { Localize(); }

  protected:
    void Awake() override;
    void OnEnable() override { Localize(); }
};

// "<object> in <top object><what>", as the localized components report what they lack.
std::string LocalizedPlace(const engine::Component& component, std::string_view what);
void ReportMissingWidget(const char* missing);
// The widget of the component's own object; `missing` is reported when there is none.
template <typename W>
engine::Ref<W> OwnWidget(const engine::Component& component, const char* missing) {
    W* widget = component.GetComponent<W>();
    if (!widget) {
        ReportMissingWidget(missing);
    }
    return widget;
}

} // namespace app
