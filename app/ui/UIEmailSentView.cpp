#include "app/ui/UIEmailSentView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIEmailSentView>("UIEmailSentView")
        .Field("closeButton", &UIEmailSentView::closeButton)
        .Field("okButton", &UIEmailSentView::okButton);

} // namespace
} // namespace app
