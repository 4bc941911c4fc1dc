#include "app/ui/UICreditsView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UICreditsView>("UICreditsView")
        .Field("closeButton", &UICreditsView::closeButton)
        .Field("moveContentPanel", &UICreditsView::moveContentPanel)
        .Field("movementSpeed", &UICreditsView::movementSpeed)
        .Field("contentPanel", &UICreditsView::contentPanel)
        .Field("textTitle", &UICreditsView::textTitle)
        .Field("content", &UICreditsView::content);

} // namespace
} // namespace app
