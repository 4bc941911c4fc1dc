#include "app/intro/RegisterTypes.hpp"

#include "app/core/RegisterTypes.hpp"

namespace app::intro_module {

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        core::RegisterTypes();
        Registerintro();
        Registerversiontext();
        return true;
    }();
}

} // namespace app::intro_module
