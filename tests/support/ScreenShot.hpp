#pragma once
// The frame as it stands, written as <name> into the folder PB_SCREEN_SHOTS names (nothing when
// it is not set): the scenarios' pictures to look at. For test programs that link the renderer.
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/World.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pbtest {

inline void ScreenShot(engine::World& world, const std::string& name) {
    const char* folder = std::getenv("PB_SCREEN_SHOTS");
    if (!folder) {
        return;
    }
    auto& renderer = world.GetService<engine::Renderer>();
    renderer.RenderFrame();
    ASSERT_TRUE(engine::WritePng(renderer.ReadFrame(), std::string(folder) + "/" + name).Ok());
}

} // namespace pbtest
