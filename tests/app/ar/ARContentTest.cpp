/*
 * Checks how finding and losing image targets places and removes page content, and how a content
 * root follows the world's centre. The content tests start the app, report a target as found or
 * lost, step some frames, and then look at the target's children, the world or the log. Loading is
 * spread over frames, so the number of steps before a check decides whether a load is finished or
 * still under way. Templates a test adds or removes are changed before StartApp. The ARContentRoot
 * tests need only a bare world and an object named WorldCenter.
 */
#include "app/ar/ARContentRoot.hpp"
#include "app/ar/ARPageScene.hpp"
#include "app/ar/ClearARContentCommand.hpp"
#include "app/ar/EasyARLoadARContentCommand.hpp"
#include "app/ar/IGameSpeed.hpp"
#include "app/core/CommandBinder.hpp"
#include "device/camera/CameraService.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "tests/app/ar/ARFixture.hpp"

#include <gtest/gtest.h>

namespace {

using app::EventGlobal;
using engine::Vec3;

// Stands in for the gift-catching game of a page scene.
class FakeSantaGame : public engine::Component, public app::IGameSpeed {
  public:
    float speed = 2;
    float GetSpeed() const override { return speed; }
    void SetSpeed(float s) override { speed = s; }
};
// Registered under the name "SantaGame" so the JSON templates below can create the component and
// set its speed. The constant exists only for the registration that its initialiser performs.
[[maybe_unused]] const bool registered = engine::TypeRegistry::Register<FakeSantaGame>("SantaGame")
                                             .Field("speed", &FakeSantaGame::speed);

class ARContentTest : public artest::ARContextTest {
  protected:
    void Found(std::string_view name) { Target(name)->NotifyFound(); }
    void Lost(std::string_view name) { Target(name)->NotifyLost(); }
    // The page object carries the target's name and sits under a child called ARContent. Null
    // means that either of the two is not there.
    engine::SceneObject* Content(std::string_view name) {
        engine::SceneObject* content = Target(name)->Object().FindChild("ARContent");
        return content ? content->FindChild(name) : nullptr;
    }
    // Loads take two frames; a few more let every routine finish.
    void Settle() { Step(4); }
};

TEST_F(ARContentTest, TemplateAndOffsetFollowTheTargetName) {
    struct Case {
        const char* target;
        const char* part; // a child only that template has
        Vec3 offset;
    } cases[] = {{"game_sound", "MusicPoster", {0, -0.3f, 0}},
                 {"Brightmoor_markers_07", "Mountains", {0, -0.83f, 0}},
                 {"marker008", "Poster", {0, 0, 0}},
                 {"ARmerker0", "Poster", {0, 0, 0}},
                 {"marker014", "Poster", {0, -0.47f, 0}}};
    StartApp();
    for (const Case& c : cases) {
        Found(c.target);
        Settle();
        engine::SceneObject* page = Content(c.target);
        ASSERT_NE(page, nullptr) << c.target;
        EXPECT_NE(page->FindChild(c.part), nullptr) << c.target;
        EXPECT_EQ(page->GetTransform().localPosition, c.offset) << c.target;
        EXPECT_EQ(page->GetTransform().localScale, Vec3::One()) << c.target;
        // Two levels up from the page, past ARContent, is the target's own object.
        EXPECT_EQ(page->Parent()->Parent(), &Target(c.target)->Object());
        Lost(c.target);
        Step();
        // One step after the loss the holder is gone too, so the next case starts with no content
        // in the world.
        EXPECT_EQ(world.Find("ARContent"), nullptr) << c.target;
    }
    EXPECT_TRUE(headless.log.Contains("LoadARContentCommand End"));
    EXPECT_TRUE(headless.log.Contains("ClearARContentCommand End"));
}

// A configured page scene stands in for every page's own, at the page's own offset.
TEST_F(ARContentTest, AConfiguredPageSceneStandsInForEveryPage) {
    ASSERT_TRUE(world.GetService<engine::Config>()
                    .Set("ar.pageScene=Prefabs/ARContent/PageSceneDemo")
                    .Ok());
    StartApp();
    for (const char* target : {"marker008", "game_sound"}) {
        Found(target);
        Settle();
        engine::SceneObject* page = Content(target);
        ASSERT_NE(page, nullptr) << target;
        EXPECT_NE(page->FindChild("DanceFloor"), nullptr) << target;
        // MusicPoster is the part that game_sound shows with its usual template, so its absence
        // proves the replacement.
        EXPECT_EQ(page->FindChild("MusicPoster"), nullptr) << target;
        Lost(target);
        Step();
    }
    EXPECT_EQ(Content("game_sound"), nullptr);
}

TEST_F(ARContentTest, OffsetTableCoversEveryPageAndNothingElse) {
    app::EasyARLoadARContentCommand command;
    EXPECT_EQ(command.GetLocalPosition("marker002"), (Vec3{0, -0.8f, 0}));
    EXPECT_EQ(command.GetLocalPosition("Brightmoor_markers_18"), (Vec3{0, -0.55f, 0}));
    // An unknown name gives the default vector, and so does "marker0", which is only the beginning
    // of real page names: the lookup wants the whole name.
    EXPECT_EQ(command.GetLocalPosition("no such page"), Vec3{});
    EXPECT_EQ(command.GetLocalPosition("marker0"), Vec3{});
    // The zero offset is also a valid entry, as for marker008, so the count is what pins the
    // table's extent. It has to change with every page added or removed.
    EXPECT_EQ(command.positionDict.size(), 37u);
}

TEST_F(ARContentTest, PageSeventeenPlaysItsGameBigAndFast) {
    // Replaces the poster template with one that holds a game, so there is a speed to watch: 2 in
    // the template, 6 once page 17 has tripled it.
    WriteTemplate("Prefabs/ARContent/ARPoster", R"({"name": "ARPoster", "children": [
        {"name": "Game", "components": [{"type": "SantaGame", "fields": {"speed": 2}}]}]})");
    StartApp();
    Found("marker017");
    Settle();
    engine::SceneObject* page = Content("marker017");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTransform().localScale, (Vec3{3, 3, 3}));
    EXPECT_FLOAT_EQ(page->FindChild("Game")->GetComponent<FakeSantaGame>()->speed, 6);

    Lost("marker017");
    // Page 16 uses the same template and still gets scale one and speed 2, which shows that page
    // 17 changed its placed copy and not the loaded template.
    Found("marker016");
    Settle();
    EXPECT_EQ(Content("marker016")->GetTransform().localScale, Vec3::One());
    EXPECT_FLOAT_EQ(Content("marker016")->FindChild("Game")->GetComponent<FakeSantaGame>()->speed,
                    2);
}

// A page's own scene goes under its content and puts the poster away; a page without one keeps
// the poster, and one that does not load says why and keeps it too.
TEST_F(ARContentTest, APagesOwnSceneStandsInForThePoster) {
    // The three outcomes: a scene that is placed, no scene at all, and a scene that fails to load
    // because of an unknown component type.
    struct Case {
        const char* target;
        const char* scene; // the page's scene template, or null for none
        bool placed;
        const char* logged;
    } cases[] = {
        {"marker004", R"({"name": "Scene", "children": [{"name": "Frog"}]})", true, nullptr},
        {"marker005", nullptr, false, nullptr},
        {"marker006", R"({"name": "Scene", "components": [{"type": "Nope"}]})", false,
         "unknown component type \"Nope\""},
    };
    for (const Case& c : cases) {
        // Any page scene already in the folder is removed first, so the case without one really
        // has none.
        std::filesystem::remove(root / "Resources/Prefabs/ARContent/Pages" /
                                (std::string(c.target) + ".json"));
        if (c.scene) {
            WriteTemplate(std::string("Prefabs/ARContent/Pages/") + c.target, c.scene);
        }
    }
    StartApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Found(c.target);
        Settle();
        engine::SceneObject* page = Content(c.target);
        ASSERT_NE(page, nullptr);
        engine::SceneObject* scene = page->FindChild("Scene");
        EXPECT_EQ(scene != nullptr, c.placed);
        if (scene) {
            EXPECT_NE(scene->FindChild("Frog"), nullptr);
            EXPECT_EQ(page->GetComponent<app::ARPageScene>()->Scene(), scene);
        }
        // The poster is active exactly when no scene took its place.
        EXPECT_EQ(page->FindChild("Poster")->ActiveSelf(), !c.placed);
        if (c.logged) {
            // The log has to name the page as well as the reason, so a broken scene can be traced
            // to its file.
            EXPECT_TRUE(pbtest::AnyLineHolds(headless.log, std::string("ARPageScene ") + c.target))
                << "the page is named";
            EXPECT_TRUE(pbtest::AnyLineHolds(headless.log, c.logged));
        }
        Lost(c.target);
        Step();
        EXPECT_EQ(world.Find("ARContent"), nullptr);
    }
}

// Page 17's game in the page's own scene is found by the loader's rule: three times as fast.
TEST_F(ARContentTest, PageSeventeensOwnSceneGameIsFastToo) {
    // The game sits one level deeper than in the poster test, under Scene, and its speed goes from
    // 1.5 to 4.5.
    WriteTemplate("Prefabs/ARContent/Pages/marker017", R"({"name": "Scene", "children": [
        {"name": "Game", "components": [{"type": "SantaGame", "fields": {"speed": 1.5}}]}]})");
    StartApp();
    Found("marker017");
    Settle();
    // Missing content becomes a null game, so the test fails at the assertion below and not by
    // following a null pointer.
    engine::SceneObject* game =
        Content("marker017") ? Content("marker017")->FindChild("Scene/Game") : nullptr;
    ASSERT_NE(game, nullptr);
    EXPECT_FLOAT_EQ(game->GetComponent<FakeSantaGame>()->speed, 4.5f);
}

// The page's song is decoded off the main thread from the frame its page is found, so the frame
// that makes the page's scene only takes it; a page scene chosen by the setting prepares nothing.
TEST_F(ARContentTest, APagesSongIsPreparedWhileTheContentLoads) {
    const std::string song = "Sounds/Songs/hop_little_frog";
    engine::Assets& assets = world.GetService<engine::Assets>();
    WriteTemplate("Prefabs/ARContent/Pages/ARmerker0", R"({"name": "Scene", "components": [
        {"type": "AudioSource", "fields": {"clip": "Sounds/Songs/hop_little_frog"}}]})");
    StartApp();
    Found("ARmerker0");
    // The decode may or may not be done by now. Work under way plus finished clips makes one in
    // both cases: 1 + 0 or 0 + 1.
    EXPECT_EQ(assets.PreparingCount() + assets.IsCached(typeid(engine::AudioClip), song), 1u);
    // Waiting here removes the timing from the checks that follow. No frame has been stepped since
    // the page was found, so the content itself cannot be there yet.
    assets.FinishPreparing();
    EXPECT_TRUE(assets.IsCached(typeid(engine::AudioClip), song));
    EXPECT_EQ(Content("ARmerker0"), nullptr) << "the content is still loading";
    auto prepared = assets.Load<engine::AudioClip>(song);
    ASSERT_TRUE(prepared.Ok());
    Settle();
    ASSERT_NE(Content("ARmerker0"), nullptr);
    auto* source = Content("ARmerker0")->GetComponentInChildren<engine::AudioSource>(true);
    ASSERT_NE(source, nullptr);
    // Comparing the clips themselves, not their names, shows that the scene took the prepared one
    // and did not decode a second.
    EXPECT_EQ(source->clip, *prepared);
    Lost("ARmerker0");
    Step();

    // The setting is changed while the app runs, so it has to take effect for the next page found.
    ASSERT_TRUE(
        world.GetService<engine::Config>().Set("ar.pageScene=Prefabs/ARContent/ARPoster").Ok());
    Found("Brightmoor_markers_09");
    // Checked before any step, at the same moment at which the first page already had its song in
    // preparation or cached.
    EXPECT_EQ(assets.PreparingCount(), 0u);
}

TEST_F(ARContentTest, LosingThePageBeforeItLoadsPlacesNothing) {
    StartApp();
    Found("marker005");
    Step(); // the load is under way
    Lost("marker005");
    Settle();
    EXPECT_EQ(world.Find("ARContent"), nullptr);
    // Not even an empty ARContent holder may be left under the target.
    EXPECT_EQ(Target("marker005")->Object().ChildCount(), 0);
}

TEST_F(ARContentTest, LosingAnotherPageDoesNotStopTheLoad) {
    StartApp();
    Found("marker005");
    Step();
    // This page was never found. Only the loss of the page being loaded may cancel the load.
    Target("marker006")->NotifyLost();
    Settle();
    EXPECT_NE(Content("marker005"), nullptr);
}

TEST_F(ARContentTest, LossWithoutTargetStopsTheLoad) {
    StartApp();
    Found("marker005");
    Step();
    // Sent without saying which target was lost, the event cancels the load that is under way.
    Bus().Dispatch(EventGlobal::E_EasyARImageTargetLost);
    Settle();
    EXPECT_EQ(Content("marker005"), nullptr);
}

TEST_F(ARContentTest, FoundWithoutTargetIsAnError) {
    StartApp();
    Bus().Dispatch(EventGlobal::E_EasyARImageTargetFound);
    // A name is no substitute for the target itself, even when such a page exists. With the empty
    // event above, that makes the two errors counted below.
    Bus().Dispatch(EventGlobal::E_EasyARImageTargetFound, std::string("marker001"));
    Settle();
    EXPECT_EQ(headless.log.Count("ARMarkerTargets ERROR"), 2);
    EXPECT_EQ(world.Find("ARContent"), nullptr);
}

TEST_F(ARContentTest, TemplateThatDoesNotLoadIsReported) {
    // This is the template that Brightmoor_markers_02 asks for; the page's name and the template's
    // name differ.
    std::filesystem::remove(root / "Resources/Prefabs/ARContent/Brumlefjell.json");
    StartApp();
    Found("Brightmoor_markers_02");
    Settle();
    EXPECT_TRUE(
        headless.log.Contains("Resources.Load  prefab == NULL Prefabs/ARContent/Brumlefjell"));
    EXPECT_EQ(world.Find("ARContent"), nullptr);
}

TEST_F(ARContentTest, ExtraTemplateOfThePageIsPlacedAtTheRootWhenThere) {
    WriteTemplate("Prefabs/ARContent/RuneHUD/marker001", R"({"name": "Runes"})");
    StartApp();
    Found("marker001");
    Settle();
    EXPECT_NE(world.Find("Runes"), nullptr);
    // The extra object stands at the root of the world and not under the target, unlike the page's
    // content.
    EXPECT_EQ(world.Find("Runes")->Parent(), nullptr);
    Lost("marker001");
    Found("marker002");
    Settle();
    EXPECT_NE(Content("marker002"), nullptr) << "pages without one load as usual";
}

TEST_F(ARContentTest, RestartReloadsOnlyWhileTheLastPageIsTracked) {
    StartApp();
    Found("marker010");
    Settle();
    engine::SceneObject* before = Content("marker010");
    ASSERT_NE(before, nullptr);
    Bus().Dispatch(EventGlobal::E_RestartARContent);
    Settle();
    engine::SceneObject* after = Content("marker010");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "removed and loaded again";
    // A single child means the old content was removed and did not stay beside the new one.
    EXPECT_EQ(Target("marker010")->Object().ChildCount(), 1);

    Lost("marker010");
    Step();
    // Counted after the loss, so any load the second restart began would show as a higher number.
    int loads = headless.log.Count("LoadARContentCommand End");
    Bus().Dispatch(EventGlobal::E_RestartARContent);
    Settle();
    EXPECT_EQ(headless.log.Count("LoadARContentCommand End"), loads);
    EXPECT_EQ(world.Find("ARContent"), nullptr);
}

TEST_F(ARContentTest, TwoPagesFoundTogetherEachGetTheirScene) {
    StartApp();
    Found("marker001");
    // Found in the same frame as the first, with no step in between, so the second load must not
    // cancel or replace the one just begun.
    Found("Brightmoor_markers_01");
    Settle();
    EXPECT_NE(Content("marker001"), nullptr);
    EXPECT_NE(Content("Brightmoor_markers_01"), nullptr);
}

TEST_F(ARContentTest, FlashCommandSwitchesTheTorch) {
    StartApp();
    app::CommandBinder* binder = &app::MainContextView::instance->context->GetCommandBinder();
    binder->Bind(EventGlobal::E_Flash).To<app::SetFlashModeCommand>();
    Bus().Dispatch(EventGlobal::E_Flash, true);
    Bus().Dispatch(EventGlobal::E_Flash, false);
    // Carries no on or off value, so it must be ignored: the history holds two entries, not three.
    Bus().Dispatch(EventGlobal::E_Flash);
    const auto& history = world.GetService<device::CameraService>().TorchHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0].on);
    EXPECT_TRUE(history[0].applied) << "the synthetic camera has a torch";
    EXPECT_FALSE(history[1].on);
}

class ARContentRootTest : public pbtest::WorldTest {};

TEST_F(ARContentRootTest, KeepsOneRootOnTheWorldCentre) {
    engine::SceneObject* centre = world.CreateObject("WorldCenter");
    centre->GetTransform().localPosition = {1, 2, 3};
    engine::SceneObject* first = world.CreateObject("First");
    first->AddComponent<app::ARContentRoot>();
    Step();
    EXPECT_EQ(first->GetTransform().Position(), (Vec3{1, 2, 3}));

    // Held by a Ref, which turns empty when its object is destroyed; a raw pointer could not be
    // tested after that.
    engine::Ref<engine::SceneObject> second = world.CreateObject("Second");
    second->AddComponent<app::ARContentRoot>();
    Step();
    EXPECT_FALSE(second) << "the first root stays";
    EXPECT_FALSE(first->Destroyed());

    // The root keeps one child: A, the older, is removed once B has joined it.
    engine::Ref<engine::SceneObject> a = world.CreateObject("A", first);
    world.CreateObject("B", first);
    Step();
    EXPECT_FALSE(a);
    EXPECT_EQ(first->ChildCount(), 1);
}

TEST_F(ARContentRootTest, FollowsSmoothlyWhenAsked) {
    engine::SceneObject* root = world.CreateObject("Root");
    auto* follow = root->AddComponent<app::ARContentRoot>();
    follow->enableLerp = true;
    follow->lerpPosition = 6; // with 60 frames a second: a tenth of the way per frame
    Step();                   // no centre yet: nothing moves
    EXPECT_EQ(root->GetTransform().Position(), Vec3{});
    world.CreateObject("WorldCenter")->GetTransform().localPosition = {10, 0, 0};
    // Each step covers a tenth of the distance left: 0 + 0.1 × 10 = 1, then 1 + 0.1 × 9 = 1.9.
    Step();
    EXPECT_NEAR(root->GetTransform().Position().x, 1.0f, 1e-3f);
    Step();
    EXPECT_NEAR(root->GetTransform().Position().x, 1.9f, 1e-3f);
}

// The centre is looked up by name only after something may have changed; every way an object
// becomes findable is noticed.
TEST_F(ARContentRootTest, FindsACentreThatAppearsLater) {
    struct Case {
        const char* name;
        void (*prepare)(engine::World&); // a centre not findable yet, or none
        void (*appear)(engine::World&);
    };
    const Case cases[] = {
        {"made", [](engine::World&) {}, [](engine::World& w) { w.CreateObject("WorldCenter"); }},
        {"activated", [](engine::World& w) { w.CreateObject("WorldCenter")->SetActive(false); },
         [](engine::World& w) { w.FindIncludingInactive("WorldCenter")->SetActive(true); }},
        {"parent activated",
         [](engine::World& w) {
             engine::SceneObject* holder = w.CreateObject("Holder");
             w.CreateObject("WorldCenter", holder);
             // The centre itself stays switched on; it cannot be found only because its parent is
             // inactive.
             holder->SetActive(false);
         },
         [](engine::World& w) { w.FindIncludingInactive("Holder")->SetActive(true); }},
        {"renamed", [](engine::World& w) { w.CreateObject("Other"); },
         [](engine::World& w) { w.FindIncludingInactive("Other")->SetName("WorldCenter"); }},
        {"finished by its template",
         [](engine::World& w) { w.CreateObjectUnderConstruction("WorldCenter"); },
         [](engine::World& w) { w.EndConstruction(w.RootObjects().front()); }},
    };
    for (const Case& c : cases) {
        c.prepare(world);
        engine::SceneObject* root = world.CreateObject("Root");
        root->AddComponent<app::ARContentRoot>();
        // Several steps without a findable centre let the root search and come up empty, so the
        // later appearance has to trigger a new search.
        Step(3);
        ASSERT_EQ(root->GetTransform().Position(), Vec3{}) << c.name;
        c.appear(world);
        // Found even if inactive, and under its final name, since every case has made, renamed or
        // finished the centre by now.
        world.FindIncludingInactive("WorldCenter")->GetTransform().localPosition = {4, 0, 0};
        Step();
        EXPECT_EQ(root->GetTransform().Position(), (Vec3{4, 0, 0})) << c.name;
        // Copied into a vector of its own, because destroying an object changes the world's list.
        // The old root has to go as well as the centre, or it would be kept in place of the next
        // case's root.
        std::vector<engine::SceneObject*> all = world.RootObjects();
        for (engine::SceneObject* o : all) {
            world.DestroyImmediate(o);
        }
    }
}

} // namespace
