#include "app/ui/UIRatePopUpView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIRatePopUpView>("UIRatePopUpView")
        .Field("go", &UIRatePopUpView::go)
        .Field("exit", &UIRatePopUpView::exit);

} // namespace
} // namespace app
