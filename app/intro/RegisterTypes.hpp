#pragma once
// Registration of app/intro's types by name.
// NOTE: the namespace is not the folder's name, which the class `intro` already takes.
namespace app::intro_module {

// Registers the module's types after those of the modules it builds on; later calls do nothing.
void RegisterTypes();

// One per file, called by RegisterTypes only.
void Registerintro();
void Registerversiontext();

} // namespace app::intro_module
