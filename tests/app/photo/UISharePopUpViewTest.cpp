// The share pop-up: the preview at the screen's proportions, save, share and close with their
// events and the half-second close, the permission notice, and the share command.
#include "app/core/MainContextView.hpp"
#include "device/share/ShareSheet.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Text.hpp"
#include "tests/app/photo/PhotoFixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace phototest;

// Tests share the fixture's world and the static records in `uitest`, so the order inside a test
// matters: `Watch` names the events to record, and the counts read later cover just what was
// raised after it.
class UISharePopUpViewTest : public PhotoTest {
  protected:
    // Raising the show event is not enough for a usable pop-up: the step that follows gives the
    // view a frame to register, which the second expectation confirms before a test presses
    // buttons.
    app::UISharePopUpView& OpenPopUp() {
        Raise(E::E_UICanvasSharePopUpShow);
        Step();
        EXPECT_NE(PopUp(), nullptr);
        EXPECT_TRUE(PopUp() && PopUp()->IsRegistered());
        return *PopUp();
    }
    std::vector<app::EventKey> Only(std::initializer_list<EventGlobal> events) const {
        std::vector<app::EventKey> out;
        for (const app::EventKey& k : uitest::raised) {
            for (EventGlobal e : events) {
                if (k == app::EventKey(e)) {
                    out.push_back(k);
                }
            }
        }
        return out;
    }
};

// The photo arrives after the pop-up is already open, so the image is checked twice: empty one
// step after the press, filled 0.1 s later.
TEST_F(UISharePopUpViewTest, TheFirstPhotoArrivesInAnOpenPopUpAtTheScreensProportions) {
    AddView();
    app::UIHUDView& hud = ShowHUD();
    Watch({E::E_ShareSpawn, E::E_UICanvasSharePopUpShow});
    hud.photoButton->Press();
    Step();
    app::UISharePopUpView& popUp = *PopUp();
    EXPECT_EQ(popUp.photo->sprite, nullptr) << "the template's empty image until the photo comes";
    EXPECT_EQ(Raised(E::E_ShareSpawn), 1);

    headless.StepSeconds(0.1);
    ASSERT_NE(popUp.photo->sprite, nullptr);
    EXPECT_EQ(popUp.photo->sprite->texture, app::ScreenshotModel::Photo);
    EXPECT_EQ(popUp.photo->color, engine::Color::White());
    // Both fitters get width over height, 360 / 640 = 0.5625, the figure the measured rectangles
    // are compared with below.
    EXPECT_FLOAT_EQ(popUp._ratioFitter->aspectRatio, 360.0f / 640.0f);
    EXPECT_FLOAT_EQ(popUp._ratioFitter1->aspectRatio, 360.0f / 640.0f);
    EXPECT_EQ(Count("UICanvasSharePopUp"), 1) << "the HUD's second show re-uses the pop-up";
    // The rectangles are read one step after the ratios were set. A tolerance of 0.01 leaves room
    // for rounding in the layout.
    Step();
    engine::Rect frame = popUp._ratioFitter->GetComponent<engine::RectTransform>()->GetRect();
    engine::Rect shown = popUp.photo->GetRectTransform()->GetRect();
    EXPECT_NEAR(frame.width / frame.height, 0.5625f, 0.01f);
    EXPECT_NEAR(shown.width / shown.height, 0.5625f, 0.01f);
}

TEST_F(UISharePopUpViewTest, ALaterPhotoReplacesThePreviousOneInThePreview) {
    AddView();
    TakePhoto();
    // `auto` makes a copy here, so `first` still names the earlier photo after the next
    // `TakePhoto` has replaced the static one.
    auto first = app::ScreenshotModel::Photo;
    app::UISharePopUpView& popUp = OpenPopUp();
    EXPECT_EQ(popUp.photo->sprite->texture, first) << "the previous photo at once";
    TakePhoto();
    EXPECT_NE(popUp.photo->sprite->texture, first);
    EXPECT_EQ(popUp.photo->sprite->texture, app::ScreenshotModel::Photo);
    // This preview event carries no camera. The handler logs that and must leave the photo already
    // shown in place.
    Raise(E::E_ScreenshotPreview);
    EXPECT_TRUE(Logged("cam == null LoadScreenShotPreview"));
    EXPECT_EQ(popUp.photo->sprite->texture, app::ScreenshotModel::Photo);
}

TEST_F(UISharePopUpViewTest, SaveSavesAgainShowsTheNoticeAndCloses) {
    AddView();
    TakePhoto();
    app::UISharePopUpView& popUp = OpenPopUp();
    // The share and hide events are watched too, although the press must not raise them: the exact
    // comparison below fails if either comes at once.
    Watch({E::E_SaveScreenshot, E::E_UIHUDPhotoSavedShow, E::E_DoShare, E::E_UICanvasSharePopUpHide,
           E::E_ShareDelete});
    popUp.SaveButton->Press();
    const std::vector<app::EventKey> saved = {E::E_SaveScreenshot, E::E_UIHUDPhotoSavedShow};
    EXPECT_EQ(uitest::raised, saved);
    // One entry comes from `TakePhoto` and the second from the save button, so saving adds an
    // entry and does not replace the first.
    EXPECT_EQ(Entries(), 2u);
    // Saving turns off just its own button, unlike closing, which turns off all three. That is why
    // the close button can still be pressed during the half second.
    EXPECT_FALSE(popUp.SaveButton->interactable);
    EXPECT_TRUE(popUp.ShareButton->interactable);
    EXPECT_TRUE(popUp.closeButton->interactable);
    popUp.closeButton->Press(); // during the closing: changes nothing
    // The two waits lie on either side of the half second: nothing at 0.45 s, one hide event by
    // 0.55 s.
    headless.StepSeconds(0.45);
    EXPECT_EQ(Raised(E::E_UICanvasSharePopUpHide), 0);
    headless.StepSeconds(0.1);
    EXPECT_EQ(Raised(E::E_UICanvasSharePopUpHide), 1);
    Step();
    EXPECT_EQ(PopUp(), nullptr);
    EXPECT_EQ(Raised(E::E_ShareDelete), 1);
    // A second more would bring out a second hide if the close press above had started a closing
    // of its own.
    headless.StepSeconds(1);
    EXPECT_EQ(Raised(E::E_UICanvasSharePopUpHide), 1);
}

// The order is what counts: the file must be saved before the share event, because the sheet is
// handed a path and not the picture itself.
TEST_F(UISharePopUpViewTest, ShareSavesThenHandsThePhotoAndTextToTheSheet) {
    AddView();
    TakePhoto();
    app::UISharePopUpView& popUp = OpenPopUp();
    Watch({E::E_SaveScreenshot, E::E_UIHUDPhotoSavedShow, E::E_DoShare});
    popUp.ShareButton->Press();
    const std::vector<app::EventKey> shared = {E::E_SaveScreenshot, E::E_UIHUDPhotoSavedShow,
                                               E::E_DoShare};
    EXPECT_EQ(uitest::raised, shared);
    EXPECT_TRUE(Logged("ShareCommand"));
    auto& sheet = world.GetService<device::ShareSheet>();
    ASSERT_EQ(sheet.Requests().size(), 1u);
    EXPECT_EQ(sheet.Requests()[0].files, std::vector<std::string>{app::ScreenshotModel::PhotoPath});
    EXPECT_EQ(sheet.Requests()[0].text, app::ScreenshotModel::Text);
    EXPECT_FALSE(sheet.Requests()[0].text.empty());
    EXPECT_EQ(Entries(), 2u) << "saved before the sheet got the file";
    EXPECT_TRUE(sheet.IsOpen());
    // 0.6 s outlasts the half-second close, so the pop-up is gone while the sheet, a separate
    // object, is still there.
    headless.StepSeconds(0.6);
    EXPECT_EQ(PopUp(), nullptr);
    EXPECT_NE(world.Find("UIShareSheet"), nullptr) << "the sheet stays when the pop-up goes";
}

// Both ways of closing must behave the same, so one body runs for each of them.
TEST_F(UISharePopUpViewTest, BackAndCloseTurnTheButtonsOffAndClose) {
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "back key" : "close button");
        // Events and log lines are counted per pass. Without clearing, the second pass would find
        // the first one's hide event and warning as well and count 2.
        uitest::raised.clear();
        headless.log.Clear();
        app::UISharePopUpView& popUp = OpenPopUp();
        Watch({E::E_UICanvasSharePopUpHide});
        if (back) {
            Raise(E::E_AppBackButton);
        } else {
            popUp.closeButton->Press();
        }
        EXPECT_TRUE(Logged("Click to TestWarning "));
        EXPECT_FALSE(popUp.SaveButton->interactable);
        EXPECT_FALSE(popUp.ShareButton->interactable);
        EXPECT_FALSE(popUp.closeButton->interactable);
        // Switched-off buttons do not stop the back key, which comes as an event. The count
        // staying at 1 shows that the pop-up has stopped listening to it.
        Raise(E::E_AppBackButton); // no longer listened to
        EXPECT_EQ(headless.log.Count("Click to TestWarning "), 1);
        headless.StepSeconds(0.6);
        EXPECT_EQ(Raised(E::E_UICanvasSharePopUpHide), 1);
        EXPECT_EQ(PopUp(), nullptr);
    }
}

// The pop-up is hidden from outside while its half-second close is still running. The single hide
// event is the one raised here, so the pending close must end with its pop-up.
TEST_F(UISharePopUpViewTest, APopUpGoneBeforeItsCloseEndsNeverAsksToHideAgain) {
    app::UISharePopUpView& popUp = OpenPopUp();
    Watch({E::E_UICanvasSharePopUpHide});
    popUp.closeButton->Press();
    Raise(E::E_UICanvasSharePopUpHide);
    headless.StepSeconds(1);
    EXPECT_EQ(Raised(E::E_UICanvasSharePopUpHide), 1);
}

TEST_F(UISharePopUpViewTest, TheNoticeShowsOnEverySaveWithoutTheStoragePermission) {
    // Permission is refused before the view exists and before a photo is taken, so the first save
    // already meets the refusal.
    world.GetService<device::Permissions>().SetDenied(app::ScreenShotView::WriteStoragePermission,
                                                      true);
    AddView();
    app::UISharePopUpView& popUp = OpenPopUp();
    engine::SceneObject* notice = popUp.GalleryPermissionDeniedobj.Get();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->ActiveSelf()) << "hidden until a save is refused";
    // No save button is pressed here: taking the photo saves it, and that refused save brings up
    // the notice.
    TakePhoto();
    EXPECT_TRUE(notice->ActiveSelf());
    engine::Text* label = notice->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text.empty());

    // A text carried by the event replaces the notice's own.
    notice->SetActive(false);
    Raise(E::E_GalleryPermissionDeniedScreenshot, std::string("Ask a grown-up"));
    EXPECT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(label->text, "Ask a grown-up");
}

TEST_F(UISharePopUpViewTest, BeforeTheCameraPermissionThereIsNoPhotoToShow) {
    // NOTE: the view comes last in the start-up; without the camera it is never made.
    app::UISharePopUpView& popUp = OpenPopUp();
    Watch({E::E_ScreenshotPreview});
    // The event does carry a camera, so the silence comes from the absent view and not from an
    // empty request. The 0.2 s is twice the time in which a first photo arrives elsewhere.
    Raise(E::E_TakeScreenshot, engine::Ref<engine::Camera>(camera));
    headless.StepSeconds(0.2);
    EXPECT_EQ(Raised(E::E_ScreenshotPreview), 0);
    EXPECT_EQ(popUp.photo->sprite, nullptr);
    EXPECT_EQ(popUp.photo->color.a, 0) << "the template's empty image";
}

TEST_F(UISharePopUpViewTest, ThePhotoTemplatesLoadAndDraw) {
    struct Case {
        const char* path;
        const char* view;
        bool canvas;
    };
    // Each row gives the template path, the component type that must be on its root, and whether
    // that root has a canvas. The screenshot view is the one without.
    for (const Case& c : {Case{"Prefabs/UI/UICanvasSharePopUp", "UISharePopUpView", true},
                          Case{"Prefabs/ScreenShotView", "ScreenShotView", false},
                          Case{"Prefabs/UI/UIShareSheet", "ShareSheetPanel", true}}) {
        SCOPED_TRACE(c.path);
        auto loaded = world.GetService<engine::Assets>().LoadTemplate(c.path);
        // A failed load leaves the whole test, not just this row, since there would be no template
        // to copy.
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
        engine::SceneObject* copy = engine::Instantiate(world, *loaded.Value());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetComponent<engine::Canvas>() != nullptr, c.canvas);
        bool found = false;
        for (const auto& component : copy->Components()) {
            // A component may have no type record, so the pointer is tested before its name is
            // read.
            found = found || (component->Type() && component->Type()->name == c.view);
        }
        EXPECT_TRUE(found);
        // The copy lives through one step before it is drawn. The picture is not examined: the
        // frame just has to render without failing.
        Step();
        world.GetService<engine::Renderer>().RenderFrame();
        // Destroying the copy at once keeps it out of the next row's frame.
        world.DestroyImmediate(copy);
    }
}

} // namespace
