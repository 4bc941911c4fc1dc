#include "app/ui/UICanvasAndroidExitPopUpView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUICanvasAndroidExitPopUpView() {
    engine::TypeRegistry::Register<UICanvasAndroidExitPopUpView>("UICanvasAndroidExitPopUpView")
        .Field("Exit", &UICanvasAndroidExitPopUpView::Exit)
        .Field("back", &UICanvasAndroidExitPopUpView::back)
        .Field("panel", &UICanvasAndroidExitPopUpView::panel);
}

} // namespace app
