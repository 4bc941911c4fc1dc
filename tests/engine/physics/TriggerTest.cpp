#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;

// Writes the trigger events its object is told: "<object> enter <other object>".
class Journal : public Component {
  public:
    std::vector<std::string>* log = nullptr;
    // Destroys an object of this name when it enters, as a catch would.
    std::string destroys;
    void OnTriggerEnter(Collider& other) override {
        Note("enter", other);
        if (other.Name() == destroys) {
            GetWorld().Destroy(&other.Object());
        }
    }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void Note(const char* what, Collider& other) {
        log->push_back(Name() + " " + what + " " + other.Name());
    }
};

class TriggerTest : public pbtest::WorldTest {
  protected:
    std::vector<std::string> log;

    SceneObject* Volume(const char* name, Vec3 at, bool trigger) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().localPosition = at;
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = trigger;
        o->AddComponent<Journal>()->log = &log;
        return o;
    }
    SceneObject* Ball(const char* name, Vec3 at) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().localPosition = at;
        o->AddComponent<SphereCollider>()->radius = 0.1f;
        o->AddComponent<Journal>()->log = &log;
        return o;
    }
    // One frame holding exactly `n` fixed steps.
    void FixedStep(int n = 1) {
        double owed = n * Time::FixedDeltaTime - world.GetTime().fixedAccumulator;
        world.Step(static_cast<float>(owed + 1e-5));
    }
};

// A ball moved through a trigger box (half width 0.5, ball radius 0.1) from one fixed step to
// the next: it overlaps while |x| <= 0.6.
TEST_F(TriggerTest, ABodyMovedThroughAVolumeEntersStaysAndExitsInOrder) {
    Volume("Sack", {}, true);
    SceneObject* gift = Ball("Gift", {-1.5f, 0, 0});
    struct Step {
        float x;
        std::vector<std::string> events;
    };
    const std::vector<Step> steps = {
        {-1.0f, {}},
        {-0.5f, {"Sack enter Gift", "Gift enter Sack"}},
        {0.0f, {"Sack stay Gift", "Gift stay Sack"}},
        {0.55f, {"Sack stay Gift", "Gift stay Sack"}},
        {0.62f, {"Sack exit Gift", "Gift exit Sack"}}, // apart, their bounds still meeting
        {1.2f, {}},
        {0.3f, {"Sack enter Gift", "Gift enter Sack"}},
    };
    for (const Step& s : steps) {
        log.clear();
        gift->GetTransform().localPosition = {s.x, 0, 0};
        FixedStep();
        EXPECT_EQ(log, s.events) << "at x = " << s.x;
    }
}

TEST_F(TriggerTest, NothingIsToldOfABodyAfterItIsDestroyedOrDeactivated) {
    struct Case {
        const char* how;
        void (*end)(World&, SceneObject*);
    };
    const Case cases[] = {
        {"destroyed at the end of the frame", [](World& w, SceneObject* o) { w.Destroy(o); }},
        {"destroyed now", [](World& w, SceneObject* o) { w.DestroyImmediate(o); }},
        {"deactivated", [](World&, SceneObject* o) { o->SetActive(false); }},
        {"collider disabled",
         [](World&, SceneObject* o) { o->GetComponent<Collider>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SceneObject* sack = Volume("Sack", {}, true);
        Ref<SceneObject> gift = Ball("Gift", {0.2f, 0, 0});
        FixedStep();
        ASSERT_THAT(log, ElementsAre("Sack enter Gift", "Gift enter Sack")) << c.how;
        log.clear();
        c.end(world, gift.Get());
        // Moved out and back in meanwhile (while it still exists): still nothing.
        if (SceneObject* g = gift.Get()) {
            g->GetTransform().localPosition = {3, 0, 0};
        }
        FixedStep(2); // two fixed steps in one frame
        if (SceneObject* g = gift.Get()) {
            g->GetTransform().localPosition = {0, 0, 0};
        }
        FixedStep();
        EXPECT_THAT(log, IsEmpty()) << c.how;
        world.DestroyImmediate(sack);
        world.DestroyImmediate(gift.Get());
        Step();
        log.clear();
    }
}

TEST_F(TriggerTest, ABodyDestroyedByItsEnterIsToldNothingMoreEvenWithinTheFrame) {
    SceneObject* sack = Volume("Sack", {}, true);
    sack->GetComponent<Journal>()->destroys = "Gift";
    Volume("Other", {0.05f, 0, 0}, true);
    Ball("Gift", {0.1f, 0, 0});
    FixedStep(3); // three fixed steps before the frame's end destroys the gift
    // The older pair first: sack and other, then sack and gift; the gift's enter into the other
    // volume is never told, nor anything after.
    EXPECT_THAT(log, ElementsAre("Sack enter Other", "Other enter Sack", "Sack enter Gift",
                                 "Sack stay Other", "Other stay Sack", "Sack stay Other",
                                 "Other stay Sack"));
    EXPECT_EQ(world.Find("Gift"), nullptr);
}

TEST_F(TriggerTest, OnlyTriggersOnOtherObjectsAndCollidingLayersReport) {
    Volume("Solid", {}, false);
    SceneObject* ball = Ball("Ball", {0.1f, 0, 0});
    FixedStep();
    EXPECT_THAT(log, IsEmpty()) << "two solid colliders";

    SceneObject* both = world.CreateObject("Both");
    both->AddComponent<BoxCollider>()->isTrigger = true;
    both->AddComponent<SphereCollider>();
    both->AddComponent<Journal>()->log = &log;
    both->GetTransform().localPosition = {10, 0, 0};
    FixedStep();
    EXPECT_THAT(log, IsEmpty()) << "colliders of one object";

    SceneObject* sack = Volume("Sack", {0.1f, 0, 0}, true);
    sack->SetLayer(3);
    ball->SetLayer(5);
    Physics& physics = world.GetService<Physics>();
    physics.IgnoreLayerCollision(3, 5);
    FixedStep();
    EXPECT_THAT(log, ElementsAre("Solid enter Sack", "Sack enter Solid"));
    log.clear();
    physics.IgnoreLayerCollision(3, 5, false);
    FixedStep();
    EXPECT_THAT(log, ElementsAre("Solid stay Sack", "Sack stay Solid", "Ball enter Sack",
                                 "Sack enter Ball"));
}

TEST_F(TriggerTest, CollidersFollowScaleAndCapsulesReachAlongTheirAxis) {
    SceneObject* sack = Volume("Sack", {}, true);
    sack->GetTransform().localScale = {4, 1, 1}; // 4 wide: reaches x = 2
    SceneObject* gift = Ball("Gift", {1.8f, 0, 0});
    FixedStep();
    EXPECT_THAT(log, ElementsAre("Sack enter Gift", "Gift enter Sack"));
    world.DestroyImmediate(sack);
    world.DestroyImmediate(gift);
    log.clear();

    SceneObject* pole = world.CreateObject("Pole");
    pole->GetTransform().localPosition = {0, 5, 0};
    auto* capsule = pole->AddComponent<CapsuleCollider>();
    capsule->isTrigger = true;
    capsule->radius = 0.1f;
    capsule->height = 3; // y from 3.5 to 6.5
    pole->AddComponent<Journal>()->log = &log;
    SceneObject* top = Ball("Top", {0, 6.55f, 0});
    FixedStep();
    EXPECT_THAT(log, ElementsAre("Pole enter Top", "Top enter Pole"));
    log.clear();
    top->GetTransform().localPosition = {0, 6.75f, 0};
    FixedStep();
    EXPECT_THAT(log, ElementsAre("Pole exit Top", "Top exit Pole"));
}

// A scene animated per frame moves its colliders on some fixed steps and not on others (two
// steps fit in some frames); a moving body costs no allocation either way.
TEST_F(TriggerTest, BodiesMovedBetweenSomeStepsAllocateNothing) {
    SceneObject* volume = Volume("Volume", {0, 0, 0}, true);
    SceneObject* card = Ball("Card", {2, 0, 0});
    card->AddComponent<BoxCollider>();
    FixedStep(2);
    auto frame = [&](int i) {
        card->GetTransform().localPosition = {2.0f + 0.01f * static_cast<float>(i % 50), 0, 0};
        card->GetTransform().SetLocalEulerAngles({0, 0, static_cast<float>(i)});
        FixedStep(i % 3 == 0 ? 2 : 1);
    };
    for (int i = 0; i < 20; ++i) {
        frame(i);
    }
    pbtest::ThreadAllocations count;
    for (int i = 20; i < 200; ++i) {
        frame(i);
    }
    EXPECT_EQ(count.Count(), 0) << count.Where();
    EXPECT_THAT(log, IsEmpty());
    EXPECT_NE(volume, nullptr);
}

} // namespace
