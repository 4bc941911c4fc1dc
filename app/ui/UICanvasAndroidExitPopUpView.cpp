#include "app/ui/UICanvasAndroidExitPopUpView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UICanvasAndroidExitPopUpView>("UICanvasAndroidExitPopUpView")
        .Field("Exit", &UICanvasAndroidExitPopUpView::Exit)
        .Field("back", &UICanvasAndroidExitPopUpView::back)
        .Field("panel", &UICanvasAndroidExitPopUpView::panel);

} // namespace
} // namespace app
