#include "app/ui/UIEmailView.hpp"

#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/TypeRegistry.hpp"

namespace app {

void ui::RegisterUIEmailView() {
    engine::TypeRegistry::Register<UIEmailView>("UIEmailView")
        .Field("closeButton", &UIEmailView::closeButton)
        .Field("sendButton", &UIEmailView::sendButton)
        .Field("message", &UIEmailView::message)
        .Field("email", &UIEmailView::email);
}

} // namespace app
