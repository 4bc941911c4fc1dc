/*
 * Loads object templates from JSON files and checks what instantiating them puts into the world.
 * Two test components are registered under names the JSON uses; their Awake methods append to a
 * shared list, from which the tests read whether and in what order objects came alive. The path
 * runs from a file written to the test's folder, through the asset service, to a template, and
 * from there to any number of copies. Broken templates must stop at the load, with an error that
 * names the file and the place in it.
 */
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/scene/RectTransform.hpp"
#include "tests/engine/assets/AssetFolder.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using engine::Component;
using engine::Ref;
using engine::SceneObject;
using testing::ElementsAre;
using testing::HasSubstr;

// Written by the components' Awake methods and shared by all tests here, so it must be cleared
// before each use.
std::vector<std::string> awakes;

class Label : public Component {
  public:
    std::string text;
    // Logs the text as it is at this moment, so the entry also shows that fields were filled in
    // before Awake.
    void Awake() override { awakes.push_back("Label:" + text); }
};

enum class Mood { Calm, Cheerful };
// Maps the spellings used in JSON to the enum's values. The pointer parameter only selects the
// overload for Mood and is not read.
constexpr auto EnumNames(Mood*) {
    return std::array{std::pair{"Calm", Mood::Calm}, std::pair{"Cheerful", Mood::Cheerful}};
}

// Has a field of each kind the templates here fill in: references to objects and components, plain
// values, an enum, a list, and assets including another template.
class Holder : public Component {
  public:
    Ref<SceneObject> target;
    Ref<SceneObject> self;
    Ref<Label> label;
    int count = 0;
    float speed = 0;
    bool on = false;
    Mood mood = Mood::Calm;
    std::vector<int> steps;
    std::shared_ptr<engine::Sprite> icon;
    std::shared_ptr<engine::ObjectTemplate> spawn;
    std::string seenInAwake;
    void Awake() override {
        // Records what the reference gives during Awake, which lets a test tell whether references
        // were resolved by then and not merely afterwards.
        seenInAwake = label ? label->Object().Name() : "none";
        awakes.push_back("Holder");
    }
};

// Initialising this constant registers both types before the tests run. The JSON has to use the
// quoted names, such as TestLabel, and not the C++ class names.
[[maybe_unused]] const bool registered =
    engine::TypeRegistry::Register<Label>("TestLabel").Field("text", &Label::text) &&
    engine::TypeRegistry::Register<Holder>("TestHolder")
        .Field("target", &Holder::target)
        .Field("self", &Holder::self)
        .Field("label", &Holder::label)
        .Field("count", &Holder::count)
        .Field("speed", &Holder::speed)
        .Field("on", &Holder::on)
        .Field("mood", &Holder::mood)
        .Field("steps", &Holder::steps)
        .Field("icon", &Holder::icon)
        .Field("spawn", &Holder::spawn);

class ObjectTemplateTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        awakes.clear();
        assets.SetRoot(folder.Assets());
    }
    // Uses EXPECT because ASSERT cannot return from a function with a result. A failed load gives
    // null, so callers check the pointer before going on.
    std::shared_ptr<engine::ObjectTemplate> Load(const std::string& path) {
        auto loaded = assets.LoadTemplate(path);
        EXPECT_TRUE(loaded.Ok()) << loaded.ErrorText();
        return loaded.Ok() ? loaded.Value() : nullptr;
    }
    pbtest::AssetFolder folder;
    engine::Assets& assets = world.GetService<engine::Assets>();
};

// References are paths from the template's own root, so "Body/Inner" means the grandchild. The
// same form serves object and component fields: "Body" in a Label field stands for the Label on
// that object.
const char* PanelJson = R"({
  "name": "Panel", "tag": "Menu", "layer": 5,
  "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
  "components": [
    {"type": "TestHolder", "fields": {
      "target": {"ref": "Body/Inner"}, "self": {"ref": ""}, "label": {"ref": "Body"},
      "count": 3, "speed": 1.5, "on": true, "mood": "Cheerful", "steps": [1, 2],
      "icon": "Pics/Icon", "spawn": "Prefabs/Spark"}},
    {"type": "RectTransform", "fields": {"sizeDelta": [100, 50]}}
  ],
  "children": [
    {"name": "Body", "components": [{"type": "TestLabel", "fields": {"text": "hi"}}],
     "children": [{"name": "Inner", "active": false}]}
  ]
})";

// Makes two copies of one template and checks that each one's references lead to its own objects
// and not to the template's or the other copy's. The icon and the Spark template are written first
// because loading the panel needs them.
TEST_F(ObjectTemplateTest, CopiesResolveReferencesToTheirOwnObjects) {
    folder.WritePng("Resources/Pics/Icon.png", 2, 2, true);
    folder.Write("Resources/Prefabs/Spark.json", R"({"name": "Spark"})");
    folder.Write("Resources/Prefabs/Panel.json", PanelJson);
    auto panel = Load("Prefabs/Panel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(world.RootObjects().empty()); // loading creates nothing

    SceneObject* a = engine::Instantiate(world, *panel);
    SceneObject* b = engine::Instantiate(world, *panel);
    for (SceneObject* copy : {a, b}) {
        EXPECT_EQ(copy->Name(), "Panel");
        EXPECT_EQ(copy->Tag(), "Menu");
        EXPECT_EQ(copy->Layer(), 5);
        EXPECT_EQ(copy->GetTransform().localPosition, (engine::Vec3{1, 2, 3}));
        // The angle passes through a quaternion and back, so it is compared with a tolerance.
        EXPECT_NEAR(copy->GetTransform().LocalEulerAngles().y, 90, 1e-3);
        EXPECT_EQ(copy->GetTransform().localScale, (engine::Vec3{2, 2, 2}));
        auto* h = copy->GetComponent<Holder>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->target.Get(), copy->FindChild("Body/Inner"));
        EXPECT_EQ(h->self.Get(), copy);
        EXPECT_EQ(h->label.Get(), copy->FindChild("Body")->GetComponent<Label>());
        EXPECT_EQ(h->seenInAwake, "Body"); // fields are set before Awake
        EXPECT_EQ(h->count, 3);
        EXPECT_EQ(h->speed, 1.5f);
        EXPECT_TRUE(h->on);
        EXPECT_EQ(h->mood, Mood::Cheerful);
        EXPECT_THAT(h->steps, ElementsAre(1, 2));
        ASSERT_TRUE(h->icon);
        EXPECT_EQ(h->icon->texture->width, 2);
        ASSERT_TRUE(h->spawn);
        EXPECT_EQ(h->spawn->Name(), "Spark");
        EXPECT_EQ(copy->GetComponent<engine::RectTransform>()->sizeDelta, (engine::Vec2{100, 50}));
        EXPECT_FALSE(copy->FindChild("Body/Inner")->ActiveSelf());
    }
    EXPECT_NE(a->FindChild("Body"), b->FindChild("Body"));
    // The first copy wakes completely before the second, and within a copy the root's component
    // comes before the child's.
    EXPECT_THAT(awakes, ElementsAre("Holder", "Label:hi", "Holder", "Label:hi"));
    // Both copies have this name; the lookup returns the one made first.
    EXPECT_EQ(world.Find("Panel"), a);
}

TEST_F(ObjectTemplateTest, CopiesGoUnderAParentOrAtAPose) {
    folder.Write(
        "Resources/Prefabs/Dot.json",
        R"({"name": "Dot", "position": [1, 0, 0], "components": [{"type": "TestLabel"}]})");
    auto dot = Load("Prefabs/Dot");
    ASSERT_TRUE(dot);
    SceneObject* holder = world.CreateObject("Holder");
    // The template's own position stays a local offset under this parent: 10 + 1 gives the world x
    // of 11 expected below.
    holder->GetTransform().localPosition = {10, 0, 0};

    SceneObject* child = engine::Instantiate(world, *dot, holder);
    EXPECT_EQ(child->Parent(), holder);
    EXPECT_EQ(child->GetTransform().Position(), (engine::Vec3{11, 0, 0}));

    SceneObject* placed = engine::Instantiate(world, *dot, engine::Vec3{0, 5, 0},
                                              engine::Quat::Euler({0, 0, 90}), holder);
    EXPECT_EQ(placed->Parent(), holder);
    EXPECT_NEAR(placed->GetTransform().Position().y, 5, 1e-4);
    EXPECT_NEAR(placed->GetTransform().EulerAngles().z, 90, 1e-3);
    EXPECT_EQ(placed->Name(), "Dot");
}

// Awake waits until the object is activated, and then runs for the disabled component too, which
// still stays disabled. Until that point a lookup by name does not find the object.
TEST_F(ObjectTemplateTest, InactiveRootsAndDisabledComponentsWaitForActivation) {
    folder.Write("Resources/Prefabs/Hidden.json", R"({"name": "Hidden", "active": false,
        "components": [{"type": "TestLabel", "fields": {"text": "a"}},
                       {"type": "TestLabel", "enabled": false, "fields": {"text": "b"}}]})");
    auto hidden = Load("Prefabs/Hidden");
    ASSERT_TRUE(hidden);
    SceneObject* copy = engine::Instantiate(world, *hidden);
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_TRUE(awakes.empty());
    EXPECT_EQ(world.Find("Hidden"), nullptr);
    copy->SetActive(true);
    EXPECT_THAT(awakes, ElementsAre("Label:a", "Label:b"));
    EXPECT_FALSE(copy->GetComponents<Label>()[1]->Enabled());
}

// Each case is saved under Bad/ with its name as the file name, and the error must contain both
// that name and the place of the fault. After a failed load the world is still empty, no Awake has
// run and the template is not cached.
TEST_F(ObjectTemplateTest, BadTemplatesFailWithFileAndPlaceAndCreateNothing) {
    struct Case {
        const char* name;
        std::string json;
        const char* error;
    };
    // Builds 301 nested objects, the root and 300 descendants, to go past the limit of 256 levels.
    // Each "}]" closes one object and the children list around it.
    std::string deep = R"({"name": "D")";
    for (int i = 0; i < 300; ++i) {
        deep += R"(, "children": [{"name": "D")";
    }
    for (int i = 0; i < 300; ++i) {
        deep += "}]";
    }
    deep += "}";
    // The indentation inside the Malformed text is part of the test: its second line is 12 spaces
    // and 15 characters, 27 in all, so the parser stops at column 28. SelfSpawn depends on the
    // Bad/ prefix, since its field has to name the very file it is in.
    const Case cases[] = {
        {"Malformed", R"({"name": "X",
            "components": [})",
         "Malformed.json: line 2, column 28: syntax error while parsing value"},
        {"NotObject", R"([1, 2])", "NotObject.json: expected an object, got array"},
        {"UnknownType", R"({"children": [{"name": "C", "components": [{"type": "Nope"}]}]})",
         "UnknownType.json: /children/0/components/0/type: unknown component type \"Nope\""},
        {"MissingType", R"({"components": [{"fields": {}}]})",
         "MissingType.json: /components/0: missing \"type\""},
        {"UnknownField", R"({"components": [{"type": "TestLabel", "fields": {"txt": "a"}}]})",
         "/components/0/fields/txt: unknown field \"txt\" of TestLabel"},
        {"WrongValue", R"({"components": [{"type": "TestHolder", "fields": {"count": "3"}}]})",
         "/components/0/fields/count: expected integer, got string"},
        {"WrongInList",
         R"({"components": [{"type": "TestHolder", "fields": {"steps": [1, "x"]}}]})",
         "/components/0/fields/steps: [1]: expected integer"},
        {"WrongEnum", R"({"components": [{"type": "TestHolder", "fields": {"mood": "Grumpy"}}]})",
         "/components/0/fields/mood: unknown value \"Grumpy\""},
        {"DanglingObject",
         R"({"components": [{"type": "TestHolder", "fields": {"target": {"ref": "Gone"}}}]})",
         "/components/0/fields/target: no object \"Gone\" in the template"},
        {"DanglingComponent", R"({"children": [{"name": "A"}, {"name": "B", "components": [
            {"type": "TestHolder", "fields": {"label": {"ref": "A"}}}]}]})",
         "/children/1/components/0/fields/label: no component TestLabel on \"A\""},
        {"MissingAsset",
         R"({"components": [{"type": "TestHolder", "fields": {"icon": "Pics/None"}}]})",
         "/components/0/fields/icon: no resource \"Pics/None\""},
        {"EscapingAsset",
         R"({"components": [{"type": "TestHolder", "fields": {"icon": "../../outside/x"}}]})",
         "/components/0/fields/icon: asset path \"../../outside/x\" refused"},
        {"SelfSpawn",
         R"({"components": [{"type": "TestHolder", "fields": {"spawn": "Bad/SelfSpawn"}}]})",
         "/components/0/fields/spawn: asset \"Bad/SelfSpawn\" refers to itself"},
        {"UnknownKey", R"({"children": [{"name": "A", "colour": 1}]})",
         "/children/0/colour: unknown key \"colour\""},
        {"ChildWithoutName", R"({"children": [{"active": true}]})",
         "/children/0: missing \"name\""},
        {"BadPosition", R"({"position": [1, 2]})", "/position: expected an array of 3 numbers"},
        {"BadActive", R"({"active": 1})", "/active: expected bool, got number"},
        {"BadOptional", R"({"components": [{"type": "Nope", "optional": "yes"}]})",
         "/components/0/optional: expected bool, got string"},
        {"NotOptional", R"({"components": [{"type": "Nope", "optional": false}]})",
         "/components/0/type: unknown component type \"Nope\""},
        {"TooDeep", deep, "nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for every case, so a failure in one does not show up again in those after it.
        awakes.clear();
        folder.Write(std::string("Resources/Bad/") + c.name + ".json", c.json);
        auto loaded = assets.LoadTemplate(std::string("Bad/") + c.name);
        ASSERT_FALSE(loaded.Ok());
        EXPECT_THAT(loaded.ErrorText(), HasSubstr(c.error));
        EXPECT_THAT(loaded.ErrorText(), HasSubstr(std::string("Bad/") + c.name + ".json: "));
        // Errors stay on one line, even when the text that failed to parse has several.
        EXPECT_EQ(loaded.ErrorText().find('\n'), std::string::npos);
        EXPECT_TRUE(world.RootObjects().empty());
        EXPECT_TRUE(awakes.empty());
        EXPECT_FALSE(assets.IsCached(typeid(engine::ObjectTemplate), std::string("Bad/") + c.name));
    }
    Step(); // the run goes on
}

// A part a build lacks is left out: the rest of the template loads and plays, the warning names
// the file and the place; a part the build has is made as usual, optional or not.
TEST_F(ObjectTemplateTest, OptionalPartsThisBuildLacksAreLeftOutWithAWarning) {
    // LampShow and DanceFloor are not registered, but both are marked optional. The LampShow
    // fields hold a reference that leads nowhere, and the load still succeeds, so the fields of a
    // part left out raise no error.
    folder.Write("Resources/Prefabs/Stage.json", R"({"name": "Stage", "children": [
        {"name": "Show", "components": [
            {"type": "LampShow", "optional": true, "fields": {"speed": {"ref": "Nowhere"}}},
            {"type": "TestLabel", "optional": true, "fields": {"text": "lamps"}}]},
        {"name": "Floor", "components": [{"type": "DanceFloor", "optional": true}]}]})");
    auto stage = Load("Prefabs/Stage");
    ASSERT_NE(stage, nullptr);
    // The missing types are listed in the order they appear in the file.
    EXPECT_THAT(stage->MissingTypes(), ElementsAre("LampShow", "DanceFloor"));
    EXPECT_TRUE(pbtest::AnyLineHolds(headless.log, "Stage.json: /children/0/components/0/type: "
                                                   "component type \"LampShow\" is not in this "
                                                   "build; that part is left out"));
    EXPECT_EQ(headless.log.Count("is not in this build"), 2);
    SceneObject* copy = engine::Instantiate(world, *stage);
    ASSERT_NE(copy, nullptr);
    // The known component beside the missing one is made and filled in as usual.
    EXPECT_EQ(copy->FindChild("Show")->GetComponent<Label>()->text, "lamps");
    // Only the component is dropped; the object that carried it is still created.
    EXPECT_NE(copy->FindChild("Floor"), nullptr);
    EXPECT_THAT(awakes, ElementsAre("Label:lamps"));

    // Loaded once, told once.
    (void)Load("Prefabs/Stage");
    // The second load takes the template from the cache and does not go through the file again, so
    // the count stays at one warning for each missing part.
    EXPECT_EQ(headless.log.Count("is not in this build"), 2);
}

} // namespace
