#include "app/ui/UIEmailView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered = engine::TypeRegistry::Register<UIEmailView>("UIEmailView")
                                             .Field("closeButton", &UIEmailView::closeButton)
                                             .Field("sendButton", &UIEmailView::sendButton)
                                             .Field("message", &UIEmailView::message)
                                             .Field("email", &UIEmailView::email);

} // namespace
} // namespace app
