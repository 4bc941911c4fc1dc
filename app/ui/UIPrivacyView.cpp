#include "app/ui/UIPrivacyView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIPrivacyView>("UIPrivacyView")
        .Field("closeButton", &UIPrivacyView::closeButton);

} // namespace
} // namespace app
