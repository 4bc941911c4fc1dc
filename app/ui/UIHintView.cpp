#include "app/ui/UIHintView.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<UIHintView>("UIHintView") &&
    engine::TypeRegistry::Register<UIInteractiveHintView>("UIInteractiveHintView");

} // namespace
} // namespace app
