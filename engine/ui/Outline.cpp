#include "engine/ui/Outline.hpp"

#include "engine/scene/TypeRegistry.hpp"

namespace engine {
namespace {

[[maybe_unused]] const bool registered = TypeRegistry::Register<Outline>("Outline")
                                             .Field("effectColor", &Outline::effectColor)
                                             .Field("effectDistance", &Outline::effectDistance)
                                             .Field("useGraphicAlpha", &Outline::useGraphicAlpha);

} // namespace
} // namespace engine
