/*
 * Makes Outline known to the type registry under its name, with its colour, distance and alpha
 * switch as named fields.
 */
#include "engine/ui/Outline.hpp"

#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"

namespace engine {

void ui::RegisterOutline() {
    TypeRegistry::Register<Outline>("Outline")
        .Field("effectColor", &Outline::effectColor)
        .Field("effectDistance", &Outline::effectDistance)
        .Field("useGraphicAlpha", &Outline::useGraphicAlpha);
}

} // namespace engine
