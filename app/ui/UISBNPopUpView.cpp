#include "app/ui/UISBNPopUpView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UISBNPopUpView>("UISBNPopUpView")
        .Field("closeButton", &UISBNPopUpView::closeButton)
        .Field("www", &UISBNPopUpView::www)
        .Field("windows", &UISBNPopUpView::windows);

} // namespace
} // namespace app
