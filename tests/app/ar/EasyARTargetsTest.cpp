/*
 * These tests drive the start-up sequence, the tracker hand-over and the target events through the
 * application's event bus. StartApp builds the scene, steps it and then attaches the recorder, so
 * the recorded list starts after start-up has finished. Requests go in with Dispatch, and results
 * are read from the objects, the log or that list. Where a test calls Step, the outcome depends on
 * a frame passing; where it doesn't, the effect must be there as soon as the call returns.
 */
#include "app/ar/AddEasyARCommands.hpp"
#include "app/ar/EasyARCameraView.hpp"
#include "app/ar/ImageTrackerBehaviour.hpp"
#include "app/ar/StrangeIOCEasyARImageTargetBehaviour.hpp"
#include "app/core/CommandBinder.hpp"
#include "tests/app/ar/ARFixture.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;
using artest::raised;

class EasyARTargetsTest : public artest::ARContextTest {
  protected:
    // Looked up afresh on every call, because some tests destroy the camera. It gives null when
    // the camera or its component is absent, so callers that dereference it need a started app.
    app::ImageTrackerBehaviour* Tracker() {
        engine::SceneObject* cam = world.Find("ARCamera");
        return cam ? cam->GetComponent<app::ImageTrackerBehaviour>() : nullptr;
    }
};

TEST_F(EasyARTargetsTest, StartUpMakesTheCameraAndThirtySevenAttachedTargetsInOrder) {
    StartApp();
    ASSERT_NE(world.Find("ARCamera"), nullptr);
    ASSERT_NE(world.Find("ARMarkerTargets"), nullptr);
    auto targets = Targets();
    // Two single paths, 17 numbered markers from the first pack and 18 from the second make 37.
    // The indices below check both ends of each run: 2 to 18, then 19 to 36.
    ASSERT_EQ(targets.size(), 37u);
    EXPECT_EQ(targets[0]->Path(), "pack1/ARmerker0.etd");
    EXPECT_EQ(targets[1]->Path(), "pack1/game_sound.etd");
    EXPECT_EQ(targets[2]->Path(), "pack1/marker001.etd");
    EXPECT_EQ(targets[18]->Path(), "pack1/marker017.etd");
    EXPECT_EQ(targets[19]->Path(), "pack2/Brightmoor_markers_01.etd");
    EXPECT_EQ(targets[36]->Path(), "pack2/Brightmoor_markers_18.etd");
    EXPECT_EQ(targets[36]->TargetName(), "Brightmoor_markers_18");
    for (auto* t : targets) {
        EXPECT_EQ(t->PathKind(), device::TargetPathKind::StreamingAssets);
        EXPECT_EQ(t->Tracker(), Tracker()) << t->Path();
    }
    EXPECT_EQ(Tracker()->AttachedCount(), 37);
    EXPECT_FALSE(Tracker()->IsRunning()) << "the template leaves it stopped until asked";
}

TEST_F(EasyARTargetsTest, PathPatternsPadToTheirWidth) {
    struct Case {
        const char* pattern;
        int n;
        // D2 sets a minimum width, so 1 becomes 01 while 123 keeps its three digits. A huge width
        // is held to 16 digits, and a width that is negative or too large for an int pads nothing.
        const char* out;
    } cases[] = {{"pack1/marker0{0:D2}.etd", 1, "pack1/marker001.etd"},
                 {"pack1/marker0{0:D2}.etd", 17, "pack1/marker017.etd"},
                 {"p/{0:D2}.etd", 123, "p/123.etd"},
                 {"p/{0:D4}.etd", 7, "p/0007.etd"},
                 {"p/{0}.etd", 5, "p/5.etd"},
                 {"no placeholder", 3, "no placeholder"},
                 {"p/{0:D2147483647}.etd", 7, "p/0000000000000007.etd"},
                 {"p/{0:D99999999999}.etd", 7, "p/7.etd"},
                 {"p/{0:D-5}.etd", 7, "p/7.etd"}};
    for (const Case& c : cases) {
        EXPECT_EQ(app::EasyARMarkerTargetView::FormatPath(c.pattern, c.n), c.out) << c.pattern;
    }
}

TEST_F(EasyARTargetsTest, AHugePageCountAddsAtMostTheLimit) {
    StartApp();
    auto* shipped = world.FindComponent<app::EasyARMarkerTargetView>();
    ASSERT_NE(shipped, nullptr);
    engine::SceneObject* set = world.CreateObject("Hostile");
    auto* view = set->AddComponent<app::EasyARMarkerTargetView>();
    // Borrowing the shipped prefab gives this view something real to copy, while the emptied path
    // list and the zero second count leave the first pack as the sole source of targets.
    view->imageTargetPrefab = shipped->imageTargetPrefab;
    view->markersPaths.clear();
    view->pack1Count = 2147483647;
    view->packPathFormat_1 = "pack9/{0:D2147483647}.etd";
    view->pack2Count = 0;
    view->LoadView();
    auto added = set->GetComponentsInChildren<app::ImageTargetController>(true);
    ASSERT_EQ(added.size(), size_t{app::EasyARMarkerTargetView::MaxPackCount});
    // Numbering starts at 1, so the last of 1000 targets is number 1000, padded to the 16-digit
    // limit.
    EXPECT_EQ(added.back()->Path(), "pack9/0000000000001000.etd");
    EXPECT_TRUE(headless.log.Contains("pack1Count 2147483647 is more than 1000"));
}

TEST_F(EasyARTargetsTest, TrackingStartsAndStopsOnRequest) {
    StartApp();
    // No Step follows either request, so the tracker must change state during the dispatch itself.
    Bus().Dispatch(EventGlobal::E_StartImageTracker);
    EXPECT_TRUE(Tracker()->IsRunning());
    Bus().Dispatch(EventGlobal::E_StopImageTracker);
    EXPECT_FALSE(Tracker()->IsRunning());
}

TEST_F(EasyARTargetsTest, AskingForTheTrackerAgainReattachesHarmlessly) {
    StartApp();
    raised.clear();
    Bus().Dispatch(EventGlobal::E_EasyARGetImageTracker);
    Bus().Dispatch(EventGlobal::E_EasyARGetImageTracker);
    // Each request is answered with its own event, yet the attached count stays at 37, so
    // attaching a target twice must not count it twice.
    EXPECT_EQ(Count(EventGlobal::E_EasyARImageTrackerCreated), 2);
    EXPECT_EQ(Tracker()->AttachedCount(), 37);
    for (auto* t : Targets()) {
        EXPECT_EQ(t->Tracker(), Tracker());
    }
}

TEST_F(EasyARTargetsTest, HandOverCompletesWhenTheTargetsRegisterFirst) {
    StartApp();
    // A second pair made in the other order: targets first, then their camera.
    engine::World& w = world;
    // Both shipped objects go first, so that the lookups below can find just the new pair.
    world.DestroyImmediate(world.Find("ARCamera"));
    world.DestroyImmediate(world.Find("ARMarkerTargets"));
    auto& assets = w.GetService<engine::Assets>();
    engine::SceneObject* set =
        engine::Instantiate(w, **assets.LoadTemplate("Prefabs/EasyAR/ARMarkerTargets"));
    // Stepping between the two instantiations is what fixes the order; creating both before one
    // step would not show that the targets can wait for a camera.
    Step(); // the target view registers; nobody answers its request
    EXPECT_EQ(set->GetComponentInChildren<app::ImageTargetController>()->Tracker(), nullptr);
    engine::Instantiate(w, **assets.LoadTemplate("Prefabs/EasyAR/ARCamera"));
    Step(); // the camera view registers and hands its tracker over by itself
    auto* tracker = world.FindComponent<app::ImageTrackerBehaviour>();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->AttachedCount(), 37);
}

TEST_F(EasyARTargetsTest, TrackerEventWithoutTrackerLeavesTargetsAlone) {
    StartApp();
    world.DestroyImmediate(world.Find("ARCamera"));
    auto* first = Targets()[0];
    Bus().Dispatch(EventGlobal::E_EasyARImageTrackerCreated);
    // The first dispatch carries no data and this one an int, so the listener must check for a
    // tracker before using the payload.
    Bus().Dispatch(EventGlobal::E_EasyARImageTrackerCreated, 42);
    EXPECT_EQ(first->Tracker(), nullptr);
}

TEST_F(EasyARTargetsTest, SecondStartUpLogsAndChangesNothing) {
    StartApp();
    // Counted before the rerun, so a duplicate camera or target set would show up as an extra root
    // object.
    size_t objects = world.RootObjects().size();
    // NOTE: the start-up binding runs once; the same commands are bound again to rerun them.
    app::MainContextView::instance->context->GetCommandBinder()
        .Bind(app::EventKey("AddAgain"))
        .To<app::AddEasyARCameraCommand, app::AddEasyARTargetsCommand>();
    Bus().Dispatch(app::EventKey("AddAgain"));
    Step();
    EXPECT_TRUE(headless.log.Contains("Object ARCamera is exist"));
    EXPECT_TRUE(headless.log.Contains("Object ARMarkerTargets is exist"));
    EXPECT_EQ(world.RootObjects().size(), objects);
    EXPECT_EQ(Targets().size(), 37u);
}

TEST_F(EasyARTargetsTest, MissingTemplateIsReportedAndStopsTheStartUp) {
    // This deletes from the temporary copy made in SetUp, and must come before StartApp, which
    // loads the template.
    std::filesystem::remove(root / "Resources/Prefabs/EasyAR/ARCamera.json");
    StartApp();
    EXPECT_EQ(world.Find("ARCamera"), nullptr);
    EXPECT_TRUE(headless.log.Contains("Resources.Load  prefab == NULL Prefabs/EasyAR/ARCamera"));
    // The camera comes before the targets in the sequence, so its failure must keep the later step
    // from running.
    EXPECT_EQ(world.Find("ARMarkerTargets"), nullptr) << "the sequence stopped";
}

TEST_F(EasyARTargetsTest, RelayTurnsFoundAndLostIntoEvents) {
    StartApp();
    auto* page = Target("marker003");
    page->NotifyFound();
    page->NotifyLost();
    // Stops the test before raised[0] is read from a list that may be empty.
    ASSERT_GE(raised.size(), 2u);
    EXPECT_EQ(raised[0].key, app::EventKey(EventGlobal::E_EasyARImageTargetFound));
    EXPECT_EQ(raised[0].target, "marker003");
    EXPECT_TRUE(headless.log.Contains("Trackable marker003 Found"));
    EXPECT_TRUE(headless.log.Contains("Trackable marker003 lost"));
    EXPECT_EQ(Count(EventGlobal::E_EasyARImageTargetLost), 1);
}

TEST_F(EasyARTargetsTest, TargetTrackedBeforeItsRelayStartsIsFoundInTheFirstFrame) {
    StartApp();
    auto& assets = world.GetService<engine::Assets>();
    engine::SceneObject* extra =
        engine::Instantiate(world, **assets.LoadTemplate("Prefabs/EasyAR/ImageTarget"));
    auto* controller = extra->GetComponent<app::ImageTargetController>();
    controller->SetDataSource(device::TargetPathKind::StreamingAssets, "pack1/marker009.etd");
    EXPECT_EQ(controller->Target().StreamingRoot(), assets.Root() / "StreamingAssets");
    // The target is found while nothing is relaying yet, so the relay has to notice the existing
    // state when it starts.
    controller->NotifyFound(); // before the relay's first frame
    long frame = world.GetTime().frameCount;
    // Cleared after the notification, so the single event counted below must come from the step.
    raised.clear();
    Step();
    ASSERT_EQ(Count(EventGlobal::E_EasyARImageTargetFound), 1);
    EXPECT_EQ(raised[0].target, "marker009");
    // The recorder stores the world's frame count, so frame + 1 proves the event came in the very
    // next frame and not later.
    EXPECT_EQ(raised[0].frame, frame + 1);
}

TEST_F(EasyARTargetsTest, ClearingTargetsRemovesContentUnderEveryTargetActiveOrNot) {
    StartApp();
    auto targets = Targets();
    // First, middle and last targets are covered, with two children each, so removing just one
    // child per target would fail.
    for (size_t i : {size_t{0}, size_t{5}, size_t{36}}) {
        world.CreateObject("Content", &targets[i]->Object());
        world.CreateObject("More", &targets[i]->Object());
    }
    // An inactive target is easily missed by a search that skips inactive objects, so its content
    // is checked too.
    targets[5]->Object().SetActive(false);
    Bus().Dispatch(EventGlobal::E_ClearEasyARTargets);
    // The children are counted after a frame has passed, not straight after the dispatch.
    Step();
    for (size_t i : {size_t{0}, size_t{5}, size_t{36}}) {
        EXPECT_EQ(targets[i]->Object().ChildCount(), 0) << i;
    }
}

} // namespace
