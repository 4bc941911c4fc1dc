#pragma once
// Placed on a scene object with a UI image: shows the picture of the current language (for
// pictures with lettering) whenever it is enabled and on "ChangedLanguage".
#include "app/core/ILocalization.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/Image.hpp"

#include <span>
#include <string_view>
#include <vector>

namespace app {

class LocalizeImage : public engine::Component {
  public:
    using LocalizationImage = app::LocalizationImage;

    engine::Ref<engine::Image> _imageComponent;
    std::vector<LocalizationImage> images;

    void Localize();
    void ChangedLanguage() { Localize(); }

  protected:
    void Awake() override;
    void OnEnable() override { Localize(); }
};

// The first entry of `images` for `language` (any letter case), or null.
const LocalizationImage* ImageFor(std::span<const LocalizationImage> images,
                                  std::string_view language);

} // namespace app
