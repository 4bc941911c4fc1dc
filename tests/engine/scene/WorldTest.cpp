/*
 * Checks the life of objects and components in a World: the order of hooks within a frame,
 * activation, destruction, lookups, scene loads, messages and random numbers. Most tests attach a
 * Recorder, which writes the hooks it receives into the log of the fixture through a global
 * pointer, then compare that log after stepping frames. Awake and OnEnable arrive while a
 * component is being added to an active object, so tests often clear the log after setting up.
 * Destroy takes effect at the end of a frame, while DestroyImmediate acts during the call.
 */
#include "engine/scene/World.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::SceneObject;
using testing::ElementsAre;

// Points at the log of the running SceneTest and is null otherwise. The log is gone before the
// base class with its world is, so TearDown resets the pointer and Recorder drops hooks that
// arrive later.
std::vector<std::string>* journal = nullptr;

// Writes every hook it receives into the journal, tagged with its name.
class Recorder : public Component {
  public:
    // Awake and OnEnable run inside AddComponent, before the caller can change the tag, so they
    // are logged under "r".
    std::string tag = "r";
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* hook) {
        if (journal) {
            journal->push_back(tag + "." + hook);
        }
    }
};

// Unlike Recorder it writes without a null check, so it may only run while a journal is set.
class Phases : public engine::System {
  public:
    void RunPhase(engine::FramePhase p) override {
        // Indexed by the value of the phase, so the names have to stay in the order of FramePhase.
        const char* names[] = {"Input",   "Physics", "FixedStep", "AfterUpdate",
                               "Animate", "Render",  "EndOfFrame"};
        journal->push_back(std::string("sys.") + names[static_cast<int>(p)]);
    }
};

class SceneTest : public pbtest::WorldTest {
  protected:
    std::vector<std::string> log;
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
};

// Three frames show three states. In the first, the fixed step passes before Start, so the
// component gets no FixedUpdate; in the second it does, ahead of the physics phase. The third is
// too short for a fixed step, which leaves out both physics phases. The destroyed object still
// gets its updates there, and its last hooks follow the EndOfFrame phase.
TEST_F(SceneTest, FrameRunsHooksAndSystemsInOrder) {
    Phases phases;
    world.AddSystem(&phases);
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<Recorder>();
    EXPECT_THAT(log, ElementsAre("r.Awake", "r.OnEnable"));
    log.clear();
    world.Step(0.02f); // exactly one fixed step; a component gets fixed steps once started
    EXPECT_THAT(log, ElementsAre("sys.Input", "sys.Physics", "sys.FixedStep", "r.Start", "r.Update",
                                 "sys.AfterUpdate", "sys.Animate", "r.LateUpdate", "sys.Render",
                                 "sys.EndOfFrame"));
    log.clear();
    world.Step(0.02f);
    EXPECT_THAT(log, ElementsAre("sys.Input", "r.FixedUpdate", "sys.Physics", "sys.FixedStep",
                                 "r.Update", "sys.AfterUpdate", "sys.Animate", "r.LateUpdate",
                                 "sys.Render", "sys.EndOfFrame"));
    log.clear();
    world.Destroy(o);
    world.Step(0.01f); // no fixed step fits
    EXPECT_THAT(log, ElementsAre("sys.Input", "r.Update", "sys.AfterUpdate", "sys.Animate",
                                 "r.LateUpdate", "sys.Render", "sys.EndOfFrame", "r.OnDisable",
                                 "r.OnDestroy"));
    // The system is a local variable and the world outlives it, so it has to be taken out before
    // the test returns.
    world.RemoveSystem(&phases);
}

TEST_F(SceneTest, FixedStepsFollowScaledTime) {
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<Recorder>();
    // A frame of zero length runs Start without adding time. Fixed updates reach only started
    // components, so the first case would otherwise count too few.
    world.Step(0); // start it
    // The cases depend on their order, because each inherits the remainder of the one before. With
    // a step of 0.02, 0.05 gives 2 and leaves 0.01; another 0.01 makes 1; the next 0.01 is too
    // little and stays. Scale 0 adds nothing. The last case adds 0.02 x 2 to the 0.01 left, and
    // 0.05 gives 2 again.
    struct Case {
        float dt;
        float scale;
        int fixed;
    };
    // The remainder of a frame carries over to the next.
    for (Case c : {Case{0.05f, 1, 2}, Case{0.01f, 1, 1}, Case{0.01f, 1, 0}, Case{0.1f, 0, 0},
                   Case{0.02f, 2, 2}}) {
        log.clear();
        world.GetTime().timeScale = c.scale;
        world.Step(c.dt);
        EXPECT_EQ(std::count(log.begin(), log.end(), "r.FixedUpdate"), c.fixed)
            << "dt " << c.dt << " scale " << c.scale;
    }
}

// A component added in the middle of a frame wakes at once but gets neither Start nor LateUpdate
// in that frame; both wait for the next one.
TEST_F(SceneTest, ComponentCreatedDuringUpdateStartsNextFrame) {
    class Spawner : public Component {
      public:
        void Update() override {
            if (!spawned) {
                spawned = true;
                auto* r = Object().AddComponent<Recorder>();
                r->tag = "child";
            }
        }
        bool spawned = false;
    };
    world.CreateObject("o")->AddComponent<Spawner>();
    Step();
    EXPECT_THAT(log, ElementsAre("r.Awake", "r.OnEnable")); // tagged after Awake
    log.clear();
    Step();
    EXPECT_THAT(log, ElementsAre("child.Start", "child.Update", "child.LateUpdate"));
}

TEST_F(SceneTest, DeactivationDisablesSubtreeAndReactivationEnables) {
    SceneObject* parent = world.CreateObject("parent");
    SceneObject* child = world.CreateObject("child", parent);
    child->AddComponent<Recorder>();
    log.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // Only the parent's own flag changes. The child keeps its own and is inactive through its
    // parent, which is why reactivating the parent is enough to enable it again.
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    EXPECT_THAT(log, ElementsAre("r.OnDisable", "r.OnEnable"));
}

TEST_F(SceneTest, AwakeWaitsForFirstActivation) {
    SceneObject* o = world.CreateObject("o");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    EXPECT_TRUE(log.empty());
    o->SetActive(true);
    EXPECT_THAT(log, ElementsAre("r.Awake", "r.OnEnable"));
}

TEST_F(SceneTest, FindSkipsInactiveAndFindsMarkedUntilFrameEnds) {
    SceneObject* a = world.CreateObject("a");
    SceneObject* hidden = world.CreateObject("hidden", a);
    hidden->SetActive(false);
    EXPECT_EQ(world.Find("hidden"), nullptr);
    EXPECT_EQ(world.FindIncludingInactive("hidden"), hidden);

    class DestroyAndLook : public Component {
      public:
        void Update() override {
            // Called from inside Update, this only marks the object, so the lookup on the next
            // line still finds it.
            GetWorld().Destroy(GetWorld().Find("a"));
            foundAfterDestroy = GetWorld().Find("a") != nullptr;
        }
        bool foundAfterDestroy = false;
    };
    auto* looker = world.CreateObject("looker")->AddComponent<DestroyAndLook>();
    // Notices the end of the object, which the raw pointer cannot: once the frame is over, a must
    // not be used.
    engine::Ref<SceneObject> ref(a);
    Step();
    EXPECT_TRUE(looker->foundAfterDestroy);
    EXPECT_EQ(world.Find("a"), nullptr);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DelayedDestroyWaitsForItsTime) {
    SceneObject* o = world.CreateObject("o");
    engine::Ref<SceneObject> ref(o);
    world.Destroy(o, 0.1f);
    // 0.08 s is short of the delay of 0.1; the 0.03 below brings the total to 0.11.
    headless.StepSeconds(0.08);
    EXPECT_TRUE(ref);
    headless.StepSeconds(0.03);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DestroyImmediateRunsHooksNow) {
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<Recorder>();
    log.clear();
    world.DestroyImmediate(o);
    EXPECT_THAT(log, ElementsAre("r.OnDisable", "r.OnDestroy"));
    EXPECT_EQ(world.Find("o"), nullptr);
    EXPECT_TRUE(world.RootObjects().empty());
}

TEST_F(SceneTest, DestroyComponentLeavesObject) {
    SceneObject* o = world.CreateObject("o");
    auto* r = o->AddComponent<Recorder>();
    world.Destroy(r);
    // The component is removed when this frame ends, not in the call to Destroy.
    Step();
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(world.Find("o"), o);
}

TEST_F(SceneTest, ComponentQueriesWalkTheHierarchy) {
    SceneObject* root = world.CreateObject("root");
    SceneObject* mid = world.CreateObject("mid", root);
    SceneObject* leaf = world.CreateObject("leaf", mid);
    // Added before the one on the root, so the order of adding differs from the order of the tree.
    // The search from the root lists the root first, the search of the whole world lists this one
    // first.
    auto* inLeaf = leaf->AddComponent<Recorder>();
    auto* inRoot = root->AddComponent<Recorder>();
    // Makes the leaf inactive as well. Searches downwards and through the world then skip its
    // component unless they are asked to include inactive ones, while the search upwards starts at
    // the object itself and still finds it.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), inRoot);
    EXPECT_THAT(root->GetComponentsInChildren<Recorder>(), ElementsAre(inRoot));
    EXPECT_THAT(root->GetComponentsInChildren<Recorder>(true), ElementsAre(inRoot, inLeaf));
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), inLeaf);
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), inRoot);
    EXPECT_THAT(world.FindComponents<Recorder>(), ElementsAre(inRoot));
    EXPECT_THAT(world.FindComponents<Recorder>(true), ElementsAre(inLeaf, inRoot));
    EXPECT_EQ(root->FindChild("mid/leaf"), leaf);
}

TEST_F(SceneTest, SiblingOrderAndReparenting) {
    SceneObject* p = world.CreateObject("p");
    SceneObject* a = world.CreateObject("a", p);
    SceneObject* b = world.CreateObject("b", p);
    b->SetAsFirstSibling();
    EXPECT_THAT(p->Children(), ElementsAre(b, a));
    EXPECT_EQ(a->SiblingIndex(), 1);

    p->GetTransform().localPosition = {10, 0, 0};
    p->GetTransform().localScale = {2, 2, 2};
    SceneObject* q = world.CreateObject("q");
    q->GetTransform().localPosition = {1, 2, 3};
    // With true the world position is kept and the local one worked out anew: (1 - 10) / 2 = -4.5.
    // With false, below, the local values stay, so the object moves in the world.
    q->SetParent(p, true);
    EXPECT_NEAR(q->GetTransform().Position().x, 1, 1e-5);
    EXPECT_NEAR(q->GetTransform().localPosition.x, -4.5, 1e-5);
    q->SetParent(nullptr, false);
    EXPECT_NEAR(q->GetTransform().localPosition.x, -4.5, 1e-5);
    EXPECT_EQ(world.RootObjects().back(), q);
}

TEST_F(SceneTest, SceneLoadKeepsMarkedObjects) {
    SceneObject* kept = world.CreateObject("kept");
    world.KeepAcrossLoads(kept);
    world.CreateObject("gone");
    int built = 0;
    world.RegisterScene(1, [&](engine::World& w) {
        ++built;
        w.CreateObject("fresh");
    });
    // Loads within the call: the results are checked without stepping a frame.
    world.LoadScene(1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(world.ActiveScene(), 1);
    EXPECT_NE(world.Find("kept"), nullptr);
    EXPECT_EQ(world.Find("gone"), nullptr);
    EXPECT_NE(world.Find("fresh"), nullptr);
}

class Greeter : public Component {
  public:
    int hellos = 0;
    void Hello() { ++hellos; }
};
// Registers the method under its name while the program starts up. The variable exists only so
// that its initializer runs, hence maybe_unused.
[[maybe_unused]] const bool greeterRegistered =
    engine::TypeRegistry::Register<Greeter>("TestGreeter").Method("Hello", &Greeter::Hello);

TEST_F(SceneTest, BroadcastReachesActiveObjectsOnly) {
    auto* a = world.CreateObject("a")->AddComponent<Greeter>();
    SceneObject* hiddenObj = world.CreateObject("b");
    auto* hidden = hiddenObj->AddComponent<Greeter>();
    hiddenObj->SetActive(false);
    world.CreateObject("c")->AddComponent<Recorder>();
    world.BroadcastMessage("Hello");
    // A message that no component has registered is ignored.
    world.BroadcastMessage("Unknown");
    EXPECT_EQ(a->hellos, 1);
    EXPECT_EQ(hidden->hellos, 0);
}

TEST_F(SceneTest, DestroyingDuringUpdateSkipsLaterComponents) {
    // Table: which component destroys which, and who still updates this frame.
    class Killer : public Component {
      public:
        engine::Ref<SceneObject> victim;
        // Destroys another object while the world is going through its updates, so the world must
        // not go on to call the victim. Its Start is still logged, because it ran before the
        // killer's Update.
        void Update() override { GetWorld().DestroyImmediate(victim.Get()); }
    };
    auto* killer = world.CreateObject("k")->AddComponent<Killer>();
    SceneObject* v = world.CreateObject("v");
    v->AddComponent<Recorder>()->tag = "victim";
    killer->victim = v;
    log.clear();
    Step(); // the killer updates first, so the victim never does
    EXPECT_THAT(log, ElementsAre("victim.Start", "victim.OnDisable", "victim.OnDestroy"));
}

// Random choices belong to the world: a run repeats whatever earlier worlds drew.
TEST(WorldRandomTest, EveryWorldStartsFromTheSameSeed) {
    // Draws from a new world each time and returns the four numbers after the skipped ones.
    auto draws = [](int skip) {
        engine::World world;
        std::vector<int> out;
        for (int i = 0; i < skip + 4; ++i) {
            out.push_back(world.GetRandom().Range(0, 1000));
        }
        return std::vector<int>(out.begin() + skip, out.end());
    };
    std::vector<int> first = draws(0);
    // The result is dropped. If worlds shared one generator, these 54 draws would shift the
    // numbers that follow.
    draws(50);
    std::vector<int> again = draws(0);
    EXPECT_EQ(first, again);
}

} // namespace
