#include "engine/render/WindowFit.hpp"

#include <gtest/gtest.h>

namespace {

using engine::PixelRect;

TEST(WindowFitTest, LargestPortraitThatFitsCentred) {
    struct Case {
        PixelRect area;
        PixelRect fit;
    };
    const Case cases[] = {
        // Usable areas of common displays (a panel or dock taken off).
        {{0, 0, 1366, 736}, {476, 0, 414, 736}},
        {{0, 27, 1920, 1053}, {664, 27, 592, 1053}},
        {{1920, 0, 2560, 1400}, {2806, 0, 787, 1400}},
        {{0, 0, 1080, 1920}, {0, 0, 1080, 1920}}, // a portrait display: exact
        {{0, 0, 800, 2000}, {0, 289, 800, 1422}}, // taller than 9:16: bars top and bottom
        // Windows of any shape: the frame inside them.
        {{0, 0, 540, 960}, {0, 0, 540, 960}},
        {{0, 0, 1600, 900}, {547, 0, 506, 900}},
        {{0, 0, 9, 16}, {0, 0, 9, 16}},
        {{0, 0, 1, 1}, {0, 0, 1, 1}},
        {{0, 0, 0, 0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        PixelRect fit = engine::FitAspect(c.area, 9, 16);
        EXPECT_EQ(fit, c.fit) << c.area.width << "x" << c.area.height << " gave " << fit.x << ","
                              << fit.y << " " << fit.width << "x" << fit.height;
        EXPECT_TRUE(engine::Contains(c.area, fit) || c.area.width < 1) << c.area.width;
    }
}

TEST(WindowFitTest, RememberedPlaceWhileItStillFits) {
    const std::vector<PixelRect> laptop{{0, 32, 1366, 736}};
    const std::vector<PixelRect> twoScreens{{0, 0, 1920, 1050}, {1920, 0, 1080, 1920}};
    struct Case {
        std::optional<PixelRect> remembered;
        std::vector<PixelRect> areas;
        PixelRect chosen;
    };
    const Case cases[] = {
        {std::nullopt, laptop, {476, 32, 414, 736}},
        {PixelRect{100, 60, 400, 700}, laptop, {100, 60, 400, 700}},
        // Last time on a taller screen: it would stick out now.
        {PixelRect{100, 0, 540, 960}, laptop, {476, 32, 414, 736}},
        {PixelRect{2000, 100, 900, 1600}, twoScreens, {2000, 100, 900, 1600}},
        {PixelRect{2000, 100, 900, 1600}, laptop, {476, 32, 414, 736}}, // the screen is gone
        {PixelRect{10, 40, 20, 30}, laptop, {476, 32, 414, 736}},       // too small to use
        {std::nullopt, {}, {0, 0, 540, 960}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ChoosePlacement(c.remembered, c.areas), c.chosen)
            << (c.remembered ? c.remembered->x : -1);
    }
}

TEST(WindowFitTest, Contains) {
    const PixelRect screen{0, 0, 1366, 768};
    EXPECT_TRUE(engine::Contains(screen, {0, 0, 1366, 768}));
    EXPECT_TRUE(engine::Contains(screen, {100, 50, 414, 700}));
    EXPECT_FALSE(engine::Contains(screen, {100, -96, 540, 960}));
    EXPECT_FALSE(engine::Contains(screen, {1000, 0, 540, 700}));
}

} // namespace
