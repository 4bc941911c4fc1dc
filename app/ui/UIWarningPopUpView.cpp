#include "app/ui/UIWarningPopUpView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIWarningPopUpView>("UIWarningPopUpView")
        .Field("description", &UIWarningPopUpView::description)
        .Field("AlfaSpeed", &UIWarningPopUpView::AlfaSpeed)
        .Field("MoveSpeed", &UIWarningPopUpView::MoveSpeed)
        .Field("GoToPosition", &UIWarningPopUpView::GoToPosition)
        .Field("alfa", &UIWarningPopUpView::alfa);

} // namespace
} // namespace app
