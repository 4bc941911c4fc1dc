#include "app/ui/UIUpdatePopUpView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIUpdatePopUpView>("UIUpdatePopUpView");

} // namespace
} // namespace app
