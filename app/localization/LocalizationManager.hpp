#pragma once
// ILocalization over the engine's localization layer: the context's single instance, with no
// state of its own.
#include "app/core/ILocalization.hpp"

namespace engine {
class Localization;
class World;
} // namespace engine

namespace app {

class LocalizationManager : public ILocalization {
  public:
    explicit LocalizationManager(engine::World& world);

    std::shared_ptr<engine::Sprite> GetImage(std::span<const LocalizationImage> images) override;
    const std::string& GetText(std::string_view localizeKey, bool isUppercase) override;

  private:
    engine::Localization& layer_;
};

} // namespace app
