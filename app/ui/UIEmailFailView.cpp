#include "app/ui/UIEmailFailView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIEmailFailView>("UIEmailFailView")
        .Field("closeButton", &UIEmailFailView::closeButton)
        .Field("okButton", &UIEmailFailView::okButton);

} // namespace
} // namespace app
