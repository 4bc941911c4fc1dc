// Every book page comes alive: each of the 37 targets is found in turn, its content is loaded by
// the real loader, plays its introduction, its play and (on the finish button's trigger) its
// ending in simulated time with no error in the log, and carries the behaviours the page table
// promises, every one of them made (none left out of the page's template).
#include "app/ar/ARPageScene.hpp"
#include "app/ar/ImageTargetController.hpp"
#include "app/core/MainScene.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/StateMachineBehaviour.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "tests/scenarios/PageTargets.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// What a child does on each page (the README's page table).
struct PagePromise {
    const char* target;
    const char* theme;
    std::vector<std::string> does;
};

const std::vector<PagePromise>& Promises() {
    static const std::vector<PagePromise> pages{
        {"ARmerker0", "meadow", {"song", "projector"}},
        {"game_sound", "sea", {"toy"}},
        {"marker001", "toys", {"tap"}},
        {"marker002", "night", {"hit", "halos"}},
        {"marker003", "farm", {"toy"}},
        {"marker004", "shapes", {"tap", "tapfx"}},
        {"marker005", "town", {"song"}},
        {"marker006", "forest", {"hit"}},
        {"marker007", "party", {"song", "lights"}},
        {"marker008", "meadow", {"tap", "tapfx"}},
        {"marker009", "sea", {"tap"}},
        {"marker010", "toys", {"toy"}},
        {"marker011", "night", {"floor"}},
        {"marker012", "farm", {"tap", "tapfx"}},
        {"marker013", "shapes", {"hit"}},
        {"marker014", "town", {"hit", "halos"}},
        {"marker015", "forest", {"tap"}},
        {"marker016", "party", {"lights"}},
        {"marker017", "meadow", {"gift"}},
        {"Brightmoor_markers_01", "sea", {"tap"}},
        {"Brightmoor_markers_02", "toys", {"tap", "tapfx"}},
        {"Brightmoor_markers_03", "night", {"lights"}},
        {"Brightmoor_markers_04", "farm", {"toy"}},
        {"Brightmoor_markers_05", "shapes", {"hit", "projector"}},
        {"Brightmoor_markers_06", "town", {"tap"}},
        {"Brightmoor_markers_07", "forest", {"hit"}},
        {"Brightmoor_markers_08", "party", {"lights", "floor"}},
        {"Brightmoor_markers_09", "meadow", {"song"}},
        {"Brightmoor_markers_10", "sea", {"hit"}},
        {"Brightmoor_markers_11", "toys", {"toy"}},
        {"Brightmoor_markers_12", "night", {"hit", "halos"}},
        {"Brightmoor_markers_13", "farm", {"hit"}},
        {"Brightmoor_markers_14", "shapes", {"floor"}},
        {"Brightmoor_markers_15", "town", {"song"}},
        {"Brightmoor_markers_16", "forest", {"hit"}},
        {"Brightmoor_markers_17", "party", {"floor", "lights"}},
        {"Brightmoor_markers_18", "meadow", {"tap", "projector"}},
    };
    return pages;
}

// The component types each kind of play brings; every page also has its pop-up cards on an
// animation state machine, lights and particles, and the sky over the camera view of its theme.
const std::map<std::string, std::vector<std::string>>& Components() {
    static const std::map<std::string, std::vector<std::string>> kinds{
        {"scene",
         {"Animator", "Light", "ParticleSystem", "MeshRenderer", "PagePlane", "VFXController"}},
        {"sky.meadow", {"Cloud"}},
        {"sky.night", {"Stars", "ParallaxComponent"}},
        {"song", {"KaraokeText", "TimerKaraoke", "CharacterUIKaraoke", "AudioSource"}},
        {"toy", {"UIMusicalView", "UIMusicalButtonView"}},
        {"tap", {"TapAnimation", "FinishButtonTrigger"}},
        {"tapfx", {"TapAnimation"}},
        {"hit", {"HitToAnimator", "BoxCollider", "FinishButtonTrigger"}},
        {"halos", {"VFXSceneLightController", "LightCookieScaler"}},
        {"lights", {"ParticleLightMusicController", "FinishButtonTrigger"}},
        {"floor", {"FloorLight", "FinishButtonTrigger"}},
        {"gift", {"SantaGame", "MeshokBehaviour", "FXManager"}},
        {"projector", {"Projector"}},
    };
    return kinds;
}

// State behaviours every page's story runs: the end of the introduction told, the ending noted,
// a sound with each.
const std::vector<std::string> StoryBehaviours{"AnimatorDispatchEvent", "GoodJobAnim",
                                               "FXActivator"};

class PageScenesScenario : public ::testing::Test {
  protected:
    pbtest::HeadlessWorld headless{1.0f / 30.0f};
    engine::World& world = headless.world;

    app::ImageTargetController* Target(std::string_view name) {
        return scenario::PageTarget(world, name);
    }
};

bool HasComponent(engine::SceneObject& root, const std::string& type) {
    for (engine::Component* c : root.GetComponentsInChildren<engine::Component>(true)) {
        if (c->Type() && c->Type()->name == type) {
            return true;
        }
    }
    return false;
}

TEST_F(PageScenesScenario, EveryPageLoadsPlaysAndHasWhatItPromises) {
    app::BuildMainScene(world);
    headless.Step(3);
    std::set<std::pair<std::string, std::set<std::string>>> casts; // no two pages alike
    for (const PagePromise& promise : Promises()) {
        SCOPED_TRACE(promise.target);
        app::ImageTargetController* target = Target(promise.target);
        ASSERT_NE(target, nullptr);
        size_t logged = headless.log.Lines().size();
        target->NotifyFound();
        headless.StepSeconds(0.8);
        engine::SceneObject* shown = world.Find(std::string("Scene_") + promise.target);
        ASSERT_NE(shown, nullptr);
        auto* story = shown->GetComponent<engine::Animator>();
        ASSERT_NE(story, nullptr);
        EXPECT_TRUE(story->IsInState("Intro"));
        EXPECT_TRUE(shown->FindChild("Banner/Strip/Hello")->ActiveSelf()) << "the greeting";
        headless.StepSeconds(3.2);
        EXPECT_TRUE(story->IsInState("Play"));
        EXPECT_TRUE(shown->FindChild("Banner/Strip/Task")->ActiveSelf()) << "the task";
        EXPECT_FALSE(shown->FindChild("Banner/Strip/Hello")->ActiveSelf());

        engine::SceneObject* content = target->Object().FindChild("ARContent");
        ASSERT_NE(content, nullptr);
        engine::SceneObject* page = content->FindChild(promise.target);
        ASSERT_NE(page, nullptr);
        auto* placer = page->GetComponent<app::ARPageScene>();
        ASSERT_NE(placer, nullptr);
        engine::SceneObject* scene = placer->Scene();
        ASSERT_NE(scene, nullptr) << "the page still shows its placeholder";
        EXPECT_EQ(scene->Name(), std::string("Scene_") + promise.target);
        std::set<std::string> cast;
        ASSERT_NE(scene->FindChild("Cast"), nullptr);
        for (engine::SceneObject* member : scene->FindChild("Cast")->Children()) {
            cast.insert(member->Name());
        }
        EXPECT_GE(cast.size(), 2u);
        EXPECT_TRUE(casts.insert({promise.theme, cast}).second) << "a page like another";

        std::vector<engine::LogLine> lines = headless.log.Lines();
        for (size_t i = logged; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].level, engine::LogLevel::Error) << lines[i].text;
            // The page's panels and buttons animate with a state machine of their own, as
            // animated UI elements do, so their requests leave no "animator== NULL" warning.
            EXPECT_NE(lines[i].level, engine::LogLevel::Warning) << lines[i].text;
        }

        auto loaded = world.GetService<engine::Assets>().LoadTemplate(
            std::string("Prefabs/ARContent/Pages/") + promise.target);
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
        EXPECT_TRUE((*loaded)->MissingTypes().empty()) << "a behaviour left out";
        std::vector<std::string> kinds = promise.does;
        kinds.push_back("scene");
        if (Components().count(std::string("sky.") + promise.theme)) {
            kinds.push_back(std::string("sky.") + promise.theme);
        }
        for (const std::string& kind : kinds) {
            ASSERT_TRUE(Components().count(kind)) << kind;
            for (const std::string& type : Components().at(kind)) {
                EXPECT_TRUE(engine::TypeRegistry::Find(type)) << type << " is not built";
                EXPECT_TRUE(HasComponent(*scene, type)) << "no " << type;
            }
        }
        for (const std::string& behaviour : StoryBehaviours) {
            EXPECT_TRUE(engine::StateMachineBehaviour::Create(behaviour)) << behaviour;
        }

        // The ending: the cast bows, the goodbye shows, then the cast rests.
        story->SetTrigger("Close");
        headless.StepSeconds(0.5);
        EXPECT_TRUE(story->IsInState("Goodbye"));
        EXPECT_TRUE(shown->FindChild("Banner/Strip/Goodbye")->ActiveSelf()) << "the goodbye";
        EXPECT_TRUE(shown->FindChild("EndingVFX")->ActiveSelf()) << "the sparkles";
        headless.StepSeconds(2.5);
        EXPECT_TRUE(story->IsInState("Rest"));
        EXPECT_FALSE(shown->FindChild("EndingVFX")->ActiveSelf());

        target->NotifyLost();
        headless.Step(2);
        EXPECT_EQ(target->Object().FindChild("ARContent"), nullptr);
    }
}

// The page table gives every kind of play its share of the book, in every theme.
TEST(PageTable, EveryBehaviourHasItsPages) {
    std::map<std::string, int> pages;
    std::set<std::string> themes;
    for (const PagePromise& p : Promises()) {
        for (const std::string& kind : p.does) {
            ++pages[kind];
        }
        themes.insert(p.theme);
    }
    EXPECT_EQ(Promises().size(), 37u);
    EXPECT_EQ(themes.size(), 9u);
    EXPECT_GE(pages["song"], 3);
    EXPECT_GE(pages["toy"], 3);
    EXPECT_GE(pages["lights"], 2);
    EXPECT_GE(pages["floor"], 2);
    EXPECT_GE(pages["tap"] + pages["hit"], 4);
    EXPECT_EQ(pages["gift"], 1);
    EXPECT_EQ(Promises()[18].target, std::string("marker017"));
    EXPECT_EQ(Promises()[18].does, std::vector<std::string>{"gift"});
}

} // namespace
