#pragma once
// What the screen commands and views share: making a screen from its template and showing
// optional parts.
#include <string_view>

namespace engine {
class SceneObject;
class World;
} // namespace engine

namespace app {

// Loads the template, makes a root copy at the origin with no rotation and names it `name`;
// `setPositionAgain` sets the position to the origin once more. Null when it does not load.
engine::SceneObject* CreateScreenObject(engine::World& world, std::string_view templatePath,
                                        std::string_view name, bool setPositionAgain = true);

// Disables the canvas of the screen named `name` and destroys it (at the end of the frame);
// logs `notFound` as an error, or a warning, when there is none. True when it was found.
bool HideScreen(engine::World& world, std::string_view name, std::string_view notFound,
                bool notFoundWarns);

// Shows or hides an optional object.
void SetActiveIfPresent(engine::SceneObject* object, bool active);

} // namespace app
