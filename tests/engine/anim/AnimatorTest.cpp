/*
 * Runs state machines described in JSON on a headless world and checks their transitions,
 * behaviour hooks, clip curves, clip events and error messages. Each simulated frame lets the
 * animator advance its state, write curve values to objects and components, and call methods by
 * name. Behaviours made from the JSON report into two static lists, which the tests compare with
 * the expected order. Those lists outlive a test, so the fixture clears them before it builds its
 * objects. The component and behaviour types named in the JSON are registered during static
 * initialisation, before a test parses it.
 */
#include "engine/anim/Animator.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Image.hpp"
#include "tests/support/CountingAllocator.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

// Static because the behaviours are created from the JSON and the tests hold no pointer to them.
// Tests clear it in the middle of a run to look at the next few frames alone.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Tags of the behaviours told that their machine was disabled, in order.
std::vector<std::string>& Disabled() {
    static std::vector<std::string> disabled;
    return disabled;
}

// Writes its hooks to the journal as "<tag> enter|update|exit <state>".
class Recorder : public StateMachineBehaviour {
  public:
    // The tag comes from the behaviour's fields in the JSON and tells apart several recorders on
    // one state. Without one it is a question mark.
    void Load(const nlohmann::json& fields) override { tag = fields.value("tag", "?"); }
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { Note("enter", s); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override { Note("update", s); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override { Note("exit", s); }
    // Kept out of the journal, so that the journal holds only enter, update and exit lines and can
    // be compared exactly.
    void OnDisable(Animator&) override { Disabled().push_back(tag); }
    void Note(const char* hook, const AnimatorStateInfo& s) {
        Journal().push_back(tag + " " + hook + " " + *s.name);
    }
    std::string tag;
};
// The initialiser runs before main, which is what makes the type name known in time. The constant
// itself is not read, hence maybe_unused.
[[maybe_unused]] const bool recorderRegistered =
    StateMachineBehaviour::Register<Recorder>("Recorder");

// Receives the clip events: each call appends the event's int, so the length of the list is the
// number of events that arrived.
class Knocker : public Component {
  public:
    void Knock(int times) { knocks.push_back(times); }
    std::vector<int> knocks;
};
// The method is registered by name because a clip event names its function as text.
[[maybe_unused]] const bool knockerRegistered =
    TypeRegistry::Register<Knocker>("Knocker").Method("Knock", &Knocker::Knock);

// The states form a ring: Idle goes to Open on the trigger Go, Open to Wide on the bool open, Wide
// to High when level is above 2, and High back to Idle at exit time 1. Only Idle loops. A key
// lists its time first and then the values, so [1, 0, 10, 0] puts Lid at y = 10 after one second.
const char* Controller = R"({
  "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "open", "type": "Bool"},
                 {"name": "level", "type": "Int", "default": 0}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "loop": true,
     "clip": {"length": 1, "curves": [{"path": "Lid", "property": "position",
                                       "keys": [[0, 0, 0, 0], [1, 0, 10, 0]]}],
              "events": [{"time": 0.5, "function": "Knock", "int": 1}]},
     "behaviours": [{"type": "Recorder", "fields": {"tag": "a"}},
                    {"type": "Recorder", "fields": {"tag": "b"}}],
     "transitions": [{"to": "Open", "conditions": [{"param": "Go", "mode": "If"}]}]},
    {"name": "Open",
     "clip": {"length": 0.5, "curves": [{"path": "Lid", "property": "active",
                                         "keys": [[0, 1], [0.25, 0]]}]},
     "behaviours": [{"type": "Recorder", "fields": {"tag": "o"}}],
     "transitions": [{"to": "Wide", "conditions": [{"param": "open", "mode": "If"}]}]},
    {"name": "Wide",
     "transitions": [{"to": "High", "conditions": [{"param": "level", "mode": "Greater", "value": 2}]}]},
    {"name": "High", "clip": {"length": 1},
     "transitions": [{"to": "Idle", "exitTime": 1}]}
  ]})";

class AnimatorTest : public pbtest::WorldTest {
  protected:
    AnimatorTest() {
        Journal().clear();
        Disabled().clear();
        object = world.CreateObject("chest");
        // The curves address their object by the path "Lid", so the child needs exactly this name.
        lid = world.CreateObject("Lid", object);
        knocker = object->AddComponent<Knocker>();
        animator = object->AddComponent<Animator>();
        auto parsed = AnimatorController::ParseText(Controller);
        EXPECT_TRUE(parsed.Ok()) << (parsed.Ok() ? "" : parsed.ErrorText());
        animator->controller = parsed.Value();
    }
    // A frame lasts 0.1 s, so ten frames play a clip of length 1 once. The expected values below
    // are worked out from this step.
    void Frames(int n) { world.StepFrames(n, 0.1f); }

    // The world creates these objects, and the fixture only points to them. A test may point them
    // at other objects.
    SceneObject* object = nullptr;
    SceneObject* lid = nullptr;
    Knocker* knocker = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, MovesOnTriggerBoolIntAndExitTimeWithHooksInOrder) {
    EXPECT_TRUE(animator->IsInState("Idle"));
    Frames(1);
    // The first frame enters the default state and updates it in the same step. Behaviours on one
    // state are called in the order the JSON lists them.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a enter Idle", "b enter Idle", "a update Idle",
                                                   "b update Idle"}));
    Journal().clear();
    animator->SetTrigger("Go");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_FALSE(animator->GetBool("Go")); // the trigger was used up
    // In the frame of a transition the old state is still updated, then left, and the new one is
    // entered. The new state gets no update until the next frame.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a update Idle", "b update Idle", "a exit Idle",
                                                   "b exit Idle", "o enter Open"}));
    // Three frames bring Open to 0.3 s, past the key at 0.25 that switches the lid off.
    Frames(3);
    EXPECT_TRUE(animator->IsInState("Open")); // bool not set yet
    EXPECT_FALSE(lid->ActiveSelf());          // the clip's step key at 0.25 s
    animator->SetBool("open", true);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Wide"));
    // The condition is strictly greater than 2, so a level of exactly 2 must not let the machine
    // go on.
    animator->SetInteger("level", 2);
    Frames(2);
    EXPECT_TRUE(animator->IsInState("Wide"));
    animator->SetInteger("level", 3);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("High"));
    // High was entered at time 0, so nine frames reach 0.9 of its one-second clip and the tenth
    // reaches the exit time.
    Frames(9);
    EXPECT_TRUE(animator->IsInState("High"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle")); // exit time 1 reached
}

TEST_F(AnimatorTest, LoopingClipAnimatesAndFiresItsEventEveryPass) {
    Frames(3);
    // At 0.3 s the y value is three tenths of the way from 0 to 10.
    EXPECT_NEAR(lid->GetTransform().localPosition.y, 3, 1e-4f);
    Frames(10);
    // Thirteen frames make 1.3 s, which wraps round to 0.3 in the second pass, so the lid is back
    // at the same height.
    EXPECT_NEAR(lid->GetTransform().localPosition.y, 3, 1e-4f);
    EXPECT_EQ(knocker->knocks, (std::vector<int>{1}));
    // Now at 2.3 s: the event at 0.5 was passed at 0.5 and at 1.5, and the third pass has not
    // reached it.
    Frames(10);
    EXPECT_EQ(knocker->knocks, (std::vector<int>{1, 1}));
    // The normalised time keeps its whole passes and is not wrapped, so it reads 2.3 and not 0.3.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.3f, 1e-4f);
}

TEST_F(AnimatorTest, EventsReachComponentsAddedAfterTheControllerWasBound) {
    Frames(1);
    // Added after a frame has run. The clip crosses 0.5 s once in the eleven frames of this test,
    // and the event must reach both components.
    auto* late = object->AddComponent<Knocker>();
    Frames(10);
    EXPECT_EQ(knocker->knocks, (std::vector<int>{1}));
    EXPECT_EQ(late->knocks, (std::vector<int>{1}));
}

TEST_F(AnimatorTest, FiringEventsAllocatesNothing) {
    auto knocking = AnimatorController::ParseText(R"({"states": [{"name": "Knocking",
        "loop": true, "clip": {"length": 1, "events": [{"time": 0.5, "function": "Knock"}]}}]})");
    ASSERT_TRUE(knocking.Ok());
    animator->controller = knocking.Value();
    // Room for the four knocks is made in advance, since a growing vector would allocate and be
    // counted against the animator.
    knocker->knocks.reserve(8);
    // One full pass with an event comes first, so that work done only once is not measured.
    Frames(10);
    long allocations = 0;
    std::string where;
    {
        // The counter lives only in this block. Its results are copied out, so that the
        // expectations run after it has gone.
        pbtest::ThreadAllocations count;
        Frames(30);
        allocations = count.Count();
        where = count.Where();
    }
    // Forty frames make 4 s, with events at 0.5, 1.5, 2.5 and 3.5. This shows that events really
    // fired while allocations were counted.
    EXPECT_EQ(knocker->knocks.size(), 4u);
    EXPECT_EQ(allocations, 0) << where;
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtANormalisedTime) {
    Frames(1);
    EXPECT_TRUE(animator->Play("Idle", 0.5f));
    // No frame has run since Play, so the jump itself has to apply the clip: half way gives y = 5.
    EXPECT_NEAR(lid->GetTransform().localPosition.y, 5, 1e-4f);
    EXPECT_FALSE(animator->Play("Nowhere"));
    // One frame takes High from 0.95 to 1.05, past its exit time, so it returns to Idle at once.
    EXPECT_TRUE(animator->Play("High", 0.95f));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, DisabledMachineStandsStillAndStartsOverWhenEnabled) {
    Frames(2);
    animator->SetTrigger("Go");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Open"));
    Journal().clear();
    // The exit hook is called inside SetEnabled, without waiting for a frame.
    animator->SetEnabled(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"o exit Open"}));
    // Switched on by hand as a probe: five more frames of Open would pass its key at 0.25 s and
    // switch the lid off again.
    lid->SetActive(true);
    Frames(5);
    EXPECT_TRUE(lid->ActiveSelf()); // nothing animates while disabled
    animator->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

// Every state's behaviours hear of it, after the current state's exit, whichever way the machine
// stops running; a machine that is already disabled tells nobody again.
TEST_F(AnimatorTest, DisablingTellsTheBehavioursOfEveryState) {
    // The order is that of the states in the controller. Idle's two behaviours are told as well,
    // although Open is the state that is running.
    const std::vector<std::string> all = {"a", "b", "o"};
    // stop is a plain function pointer, so its lambdas cannot capture and get everything they need
    // as arguments.
    struct Case {
        const char* how;
        void (*stop)(World&, SceneObject*, Animator*);
    };
    const Case cases[] = {
        {"component disabled", [](World&, SceneObject*, Animator* a) { a->SetEnabled(false); }},
        {"object switched off", [](World&, SceneObject* o, Animator*) { o->SetActive(false); }},
        {"parent switched off",
         [](World& w, SceneObject* o, Animator*) {
             // The object's own active flag is left alone here. It becomes inactive only through
             // the parent it has just been given.
             SceneObject* shelf = w.CreateObject("shelf");
             o->SetParent(shelf);
             shelf->SetActive(false);
         }},
        {"object destroyed", [](World& w, SceneObject* o, Animator*) { w.DestroyImmediate(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Journal().clear();
        Disabled().clear();
        // Each case builds a new chest, while the one from the fixture stays in the world and
        // keeps running.
        object = world.CreateObject("chest");
        lid = world.CreateObject("Lid", object);
        animator = object->AddComponent<Animator>();
        animator->controller = AnimatorController::ParseText(Controller).Value();
        Frames(1);
        animator->SetTrigger("Go");
        Frames(1);
        ASSERT_TRUE(animator->IsInState("Open"));
        // Drops the entries of the setup frames, including those of the fixture's own animator. No
        // frame runs between here and the comparison, so only the stop itself can add lines.
        Journal().clear();
        c.stop(world, object, animator);
        EXPECT_EQ(Journal(), (std::vector<std::string>{"o exit Open"}));
        EXPECT_EQ(Disabled(), all);
        // Two more frames must not tell anyone again. Only the disabled list is compared, because
        // the fixture's animator goes on writing to the journal.
        Frames(2);
        EXPECT_EQ(Disabled(), all);
    }
}

TEST_F(AnimatorTest, ANewControllerStartsOverAtItsDefaultState) {
    animator->Play("High");
    Frames(1);
    auto small = AnimatorController::ParseText(R"({"states": [{"name": "Only"}]})");
    ASSERT_TRUE(small.Ok());
    // High does not exist in the new controller, and the state is asked for before another frame
    // runs, so the change must already show.
    animator->controller = small.Value();
    EXPECT_TRUE(animator->IsInState("Only"));
    animator->SetEnabled(false); // leaves no state of the old controller behind
    animator->SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(animator->IsInState("Only"));
}

// A template decodes the controller inline; a bad controller names what is wrong.
class NoAssets : public DecodeContext {
  public:
    Result<int> ObjectNode(std::string_view) override { return Error{"none"}; }
    Result<int> ComponentOnNode(int, std::type_index) override { return Error{"none"}; }
    // The path is repeated in the error, so the test can tell that a controller given as a string
    // was looked up as an asset.
    Result<std::shared_ptr<void>> Asset(std::type_index, std::string_view p) override {
        return Error{"no asset " + std::string(p)};
    }
};

TEST(AnimatorControllerTest, DecodesFromTemplateFieldsAndReportsErrors) {
    // Goes through the registered field's decoder instead of calling ParseText, so that inline
    // objects and asset paths are both covered.
    const FieldInfo* field = TypeRegistry::Find("Animator")->FindField("controller");
    ASSERT_NE(field, nullptr);
    NoAssets ctx;
    // The context fails every lookup, so an inline controller decodes only if it needs none.
    EXPECT_TRUE(field->decode(nlohmann::json::parse(Controller), ctx).Ok());
    struct Row {
        const char* json;
        const char* error;
    };
    // Each error is a fragment the message must contain, mostly the offending name. In the
    // position row the key [0, 1] has a time and one value where three are needed.
    const Row rows[] = {
        {R"({"states": []})", "needs a state"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})",
         "unknown state \"B\""},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A",
             "conditions": [{"param": "x"}]}]}]})",
         "unknown parameter \"x\""},
        {R"({"states": [{"name": "A", "clip": {"curves": [{"property": "wobble",
             "keys": [[0, 1]]}]}}]})",
         "unknown property \"wobble\""},
        {R"({"states": [{"name": "A", "clip": {"curves": [{"property": "position",
             "keys": [[0, 1]]}]}}]})",
         "needs a time and 3 values"},
        {R"("Anim/Missing")", "no asset Anim/Missing"},
    };
    for (const Row& r : rows) {
        auto decoded = field->decode(nlohmann::json::parse(r.json), ctx);
        ASSERT_FALSE(decoded.Ok()) << r.json;
        EXPECT_NE(decoded.ErrorText().find(r.error), std::string::npos) << decoded.ErrorText();
    }
}

// A float a component hands on to a material, registered by member.
class Glow : public Component {
  public:
    float level = 0;
};
// A lambda called on the spot puts both registrations into one initialiser. The second lets a
// curve find the float by the names "Glow" and "level".
[[maybe_unused]] const bool glowRegistered = [] {
    TypeRegistry::Register<Glow>("Glow");
    AnimProperties::RegisterFloat<Glow>("Glow", "level", &Glow::level);
    return true;
}();

// A template names its controller by resource path; the clip fades an image and drives a float.
TEST_F(AnimatorTest, TemplatesLoadControllersByPathAndAnimateColoursAndFloats) {
    namespace fs = std::filesystem;
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("pb_anim_" + std::to_string(::getpid()));
    fs::create_directories(root / "Resources/Animations");
    // The temporary stream is destroyed at the end of the statement, so the file is closed before
    // anything loads it.
    std::ofstream(root / "Resources/Animations/Lamp.json") << R"({"states": [{"name": "Glow",
        "clip": {"length": 1, "curves": [
          {"type": "Image", "property": "color", "keys": [[0, 1, 1, 1, 0], [1, 1, 0, 0, 1]]},
          {"type": "Glow", "property": "level", "keys": [[0, 0], [1, 8]]}]}}]})";
    std::ofstream(root / "Resources/Lamp.json") << R"({"name": "Lamp", "components": [
        {"type": "RectTransform"}, {"type": "Image"}, {"type": "Glow"},
        {"type": "Animator", "fields": {"controller": "Animations/Lamp"}}]})";
    auto& assets = world.GetService<Assets>();
    // Resource paths leave out the Resources folder and the extension: "Lamp" is the template and
    // "Animations/Lamp" the controller, two files with the same name in different folders.
    assets.SetRoot(root);
    auto lamp = assets.LoadTemplate("Lamp");
    ASSERT_TRUE(lamp.Ok()) << lamp.ErrorText();
    SceneObject* copy = Instantiate(world, *lamp.Value());
    // Five frames reach 0.5 s, half way between the keys: green falls from 1 to 0.5, alpha rises
    // from 0 to 0.5, and level goes from 0 to 4 on its way to 8.
    Frames(5);
    auto* image = copy->GetComponent<Image>();
    EXPECT_NEAR(image->color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(copy->GetComponent<Glow>()->level, 4, 1e-4f);
    fs::remove_all(root);
}

} // namespace
