// Every screen template loads with its canvas and view, and draws something on a portrait
// screen. With PB_SCREEN_SHOTS=<folder> the frames are written there as PNG files to look at.
#include "app/core/BaseView.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/render/PngEncoder.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Canvas.hpp"

#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// `name` serves as the template's file name, the expected name of the root object and the name of
// the PNG; `view` is the name under which the view's type is registered.
struct ScreenCase {
    std::string name;
    std::string view;
};

// A new screen needs a row here to be covered. View names may repeat: both hint screens use
// UIHintView.
const std::vector<ScreenCase> screens = {
    {"UICanvasLoadingScreen", "UILoadingScreenView"},
    {"UIDesignedForFamilies", "UIDesignedForFamiliesView"},
    {"UICanvasInstructions", "UICanvasInstructionsView"},
    {"UICanvasStartMenu", "UIStartMenuView"},
    {"UICanvasHint", "UIHintView"},
    {"UICanvasHintTap", "UIHintView"},
    {"UICanvasInteractiveHint", "UIInteractiveHintView"},
    {"UICanvasSettings", "UISettingsView"},
    {"UICanvasCredits", "UICreditsView"},
    {"UICanvasEmail", "UIEmailView"},
    {"UICanvasPopUp", "UIPopUpView"},
    {"UICanvasWarningPopUp", "UIWarningPopUpView"},
    {"UICanvasAndroidExitPopUp", "UICanvasAndroidExitPopUpView"},
    {"UICanvasUpdatePopUp", "UIUpdatePopUpView"},
    {"UICanvasConnectionLostPopUp", "UIConnectionLostPopUpView"},
    {"UICanvasRatePopUp", "UIRatePopUpView"},
    {"UICanvasISBNPopUp", "UISBNPopUpView"},
    {"UIPrivacy", "UIPrivacyView"},
    {"UICanvasEmailSent", "UIEmailSentView"},
    {"UICanvasEmailFail", "UIEmailFailView"},
    {"UILanguagePopUp", "UILanguageView"},
    {"UICanvasParentGate", "UIParentGateView"},
};

// Uses the bare world fixture without building the main scene, so the templates are tried without
// the application's context.
class ScreenTemplatesTest : public pbtest::WorldTest {};

TEST_F(ScreenTemplatesTest, EveryScreenLoadsWithItsCanvasAndViewAndDraws) {
    world.GetService<engine::Screen>().SetSize(360, 640);
    // Null when the variable is not set, and then no files are written.
    const char* shots = std::getenv("PB_SCREEN_SHOTS");
    for (const ScreenCase& screen : screens) {
        SCOPED_TRACE(screen.name);
        // For the hint this loads "Prefabs/UI/UICanvasHint". A failed load ends the whole test,
        // with the loader's own error text in the message.
        auto loaded = world.GetService<engine::Assets>().LoadTemplate("Prefabs/UI/" + screen.name);
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
        engine::SceneObject* copy = engine::Instantiate(world, *loaded.Value());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Name(), screen.name);
        EXPECT_NE(copy->GetComponent<engine::Canvas>(), nullptr);
        // Looked up by the base class, so any view type is found here; the name check below then
        // tells whether it is the right one.
        auto* view = copy->GetComponent<app::BaseView>();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->Type(), nullptr);
        EXPECT_EQ(view->Type()->name, screen.view);

        // Gives the new copy one frame in the world before it is drawn.
        Step();
        auto& renderer = world.GetService<engine::Renderer>();
        renderer.RenderFrame();
        engine::Texture frame = renderer.ReadFrame();
        ASSERT_GT(frame.width, 0);
        if (shots) {
            // Once pictures are asked for, a failed write fails the test too, instead of quietly
            // leaving a gap among them.
            ASSERT_TRUE(
                engine::WritePng(frame, std::string(shots) + "/" + screen.name + ".png").Ok());
        }
        // Removed at once, not at the end of a frame, so that the next screen is drawn alone and
        // not over this one.
        world.DestroyImmediate(copy);
    }
}

} // namespace
