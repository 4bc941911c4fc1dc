/*
 * Registers the core module before the intro types, once, and adds a reset that returns the static
 * isGame to false, so a requested replay does not carry over.
 */
#include "app/intro/RegisterTypes.hpp"

#include "app/core/ClassWideFields.hpp"
#include "app/core/RegisterTypes.hpp"
#include "app/intro/intro.hpp"

namespace app::intro_module {
namespace {

void ResetIntro() {
    intro::isGame = false;
}

} // namespace

void RegisterTypes() {
    [[maybe_unused]] static const bool registered = [] {
        core::RegisterTypes();
        Registerintro();
        Registerversiontext();
        AddClassWideReset(&ResetIntro);
        return true;
    }();
}

} // namespace app::intro_module
