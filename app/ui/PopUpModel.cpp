/*
 * Moves the texts, answer and icon into the request; colour 0, 0, 0, 0 becomes opaque white, while
 * 1, 0, 0, 0.5 is kept as given.
 */
#include "app/ui/PopUpModel.hpp"

#include <utility>

namespace app {

PopUpModel::PopUpModel(PopUpType type, std::string title, std::string description,
                       Answer delegateAction, std::shared_ptr<engine::Sprite> icon, float r,
                       float g, float b, float a, bool showHud)
    : type(type), title(std::move(title)), description(std::move(description)),
      delegateAction(std::move(delegateAction)), showHud(showHud), icon(std::move(icon)),
      color(a == 0 ? engine::Color::White() : engine::Color{r, g, b, a}) {}

} // namespace app
