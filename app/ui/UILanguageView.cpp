#include "app/ui/UILanguageView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UILanguageView>("UILanguageView")
        .Field("closeButton", &UILanguageView::closeButton)
        .Field("engButton", &UILanguageView::engButton)
        .Field("polButton", &UILanguageView::polButton)
        .Field("sloButton", &UILanguageView::sloButton)
        .Field("itaButton", &UILanguageView::itaButton)
        .Field("czeButton", &UILanguageView::czeButton);

} // namespace
} // namespace app
