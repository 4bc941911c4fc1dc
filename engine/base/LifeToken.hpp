#pragma once
// Shared between a scene object (or component) and everything that refers to it from outside:
// handles and signal listeners. Cleared when the object is destroyed, so they can tell.
namespace engine {

struct LifeToken {
    bool alive = true;
};

} // namespace engine
