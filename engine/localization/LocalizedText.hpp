#pragma once
// A UI text that shows a key of the localization table in the current language, whenever it is
// enabled and on "ChangedLanguage". For the screens the device layer makes, which can name
// engine and device types only; the application's own screens carry its LocalizeUIText.
#include "engine/scene/Component.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace engine {

class LocalizedText : public Component {
  public:
    std::string key;
    bool uppercase = false;

    void Localize();

  protected:
    void Awake() override;
    void OnEnable() override { Localize(); }

  private:
    Ref<Text> text_;
};

} // namespace engine
