#include "app/ar/UIHUDMediator.hpp"

#include "app/core/MediationBinder.hpp"

namespace app {
namespace {

[[maybe_unused]] const bool registered =
    MediationRegistry::Register<UIHUDView, UIHUDMediator>("UIHUDView", "UIHUDMediator");

} // namespace
} // namespace app
