#include "app/ui/UIConnectionLostPopUpView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIConnectionLostPopUpView>("UIConnectionLostPopUpView");

} // namespace
} // namespace app
