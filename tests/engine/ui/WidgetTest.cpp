/*
 * Drives the UI widgets in a headless world and checks parsing, hit testing, layout, events and
 * type registration. The UITest fixture builds a canvas with elements on it, then tests inject
 * mouse, touch, key or text input and call Step so that the event system and the widgets handle
 * it. Results are read from widget state or from lists that listeners append to. The screen is 400
 * x 800, so {200, 400} is the centre, where elements with no offset lie. The plain TEST cases use
 * no world: they call the rich text parser or the type registry directly.
 */
#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/AspectRatioFitter.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/PointerEventRelay.hpp"
#include "engine/ui/RegisterTypes.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Each case pairs a markup string with the exact runs it must split into. Text outside any size
// tag comes out at 14, the size of the default base style passed as {}.
TEST(RichText, ParsesNestedTagsAndShowsBadOnesAsText) {
    Color red{1, 0, 0, 1};
    // Hex 80 in the colour tag is 128 of 255, so the expected alpha is about 0.502, not exactly
    // one half.
    Color halfGreen{0, 1, 0, 128 / 255.0f};
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    auto run = [](const char* t, bool b, bool i, float size, bool hasColor = false, Color c = {}) {
        return TextRun{t, b, i, size, hasColor, c};
    };
    // Only tags that are known, well formed and closed in nesting order count as markup. In
    // "<b><i>x</b></i>" the i pair matches and makes its content italic; the </b> inside it is
    // then plain text, which leaves <b> without an end, so it is shown as text too.
    std::vector<Case> cases = {
        {"plain", {run("plain", false, false, 14)}},
        {"a<b>b<i>c</i></b>d",
         {run("a", false, false, 14), run("b", true, false, 14), run("c", true, true, 14),
          run("d", false, false, 14)}},
        {"<color=#FF0000>r</color><color=#00FF0080>g</color>",
         {run("r", false, false, 14, true, red), run("g", false, false, 14, true, halfGreen)}},
        {"Touch the<size=120> SUN </size>now",
         {run("Touch the", false, false, 14), run(" SUN ", false, false, 120),
          run("now", false, false, 14)}},
        {"<u>x</u>", {run("<u>x</u>", false, false, 14)}},
        {"<b>never closed", {run("<b>never closed", false, false, 14)}},
        {"<b><i>x</b></i>", {run("<b>", false, false, 14), run("x</b>", false, true, 14)}},
        {"<color=#GG0000>x</color>", {run("<color=#GG0000>x</color>", false, false, 14)}},
        {"<size=big>x</size>", {run("<size=big>x</size>", false, false, 14)}},
        {"1 < 2 > 0", {run("1 < 2 > 0", false, false, 14)}},
    };
    std::vector<TextRun> out;
    for (const Case& c : cases) {
        // The same vector is passed for every case, so the parser has to replace its contents. If
        // it appended, the second case would still hold the run "plain".
        ParseRichText(c.text, {}, true, out);
        EXPECT_EQ(out, c.runs) << c.text;
    }
    // With the third argument false even a valid tag stays in the text, and the string comes back
    // as one run.
    ParseRichText("<b>x</b>", {}, false, out);
    EXPECT_EQ(out, std::vector<TextRun>{run("<b>x</b>", false, false, 14)});
}

// Gives the tests a world with a screen of known size, builders for canvases and elements, and a
// full mouse click. Tests that click rely on this screen size for their coordinates.
class UITest : public pbtest::WorldTest {
  protected:
    UITest() { world.GetService<Screen>().SetSize(400, 800); }

    // The sorting order becomes part of the object's name, so two canvases of different order can
    // be told apart; two of the same order would share a name.
    Canvas* MakeCanvas(int sortingOrder = 0) {
        SceneObject* o = world.CreateObject("Canvas" + std::to_string(sortingOrder));
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    // An element anchored at the canvas centre, of the given size, at an offset.
    template <typename G = Image>
    G* Element(SceneObject* parent, const char* name, Vec2 offset, Vec2 size) {
        SceneObject* o = world.CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        // An offset of {100, 0} directly under the unscaled canvas puts the element's centre at
        // screen {300, 400}. Tests that need other anchors change them after this call.
        rt->anchoredPosition = offset;
        rt->sizeDelta = size;
        return o->AddComponent<G>();
    }
    // Presses and releases the left button at one spot, taking two frames. The pointer stays there
    // afterwards.
    void Click(Vec2 at) {
        Input& in = world.GetService<Input>();
        in.InjectMouseMove(at);
        in.InjectMouseButton(0, true);
        // The press gets a frame of its own before the release is injected, so the widgets see
        // down and up one after the other.
        Step();
        in.InjectMouseButton(0, false);
        Step();
    }
    // Initialized once the base class has built the world, and before the constructor body sets
    // the screen size.
    EventSystem& events = world.GetService<EventSystem>();
};

// The order expected at the centre follows three rules: the canvas with the higher sorting order
// comes first, a later sibling lies in front of an earlier one and its children, and a child lies
// in front of its parent.
TEST_F(UITest, RaycastReturnsEveryHitFrontToBackAndSkipsNonTargets) {
    Canvas* back = MakeCanvas(0);
    Canvas* front = MakeCanvas(5);
    Image* panel = Element(&back->Object(), "panel", {}, {300, 300});
    Image* child = Element(&panel->Object(), "child", {}, {100, 100});
    Image* later = Element(&back->Object(), "later", {}, {50, 50});
    Image* overlay = Element(&front->Object(), "overlay", {}, {20, 20});
    Image* ghost = Element(&front->Object(), "ghost", {}, {400, 400});
    // The ghost covers the whole width on the front canvas, so it would head the hits if
    // non-targets were counted.
    ghost->raycastTarget = false;
    std::vector<RaycastResult> hits;
    events.RaycastAll({200, 400}, hits);
    std::vector<std::string> names;
    for (const auto& h : hits) {
        names.push_back(h.object->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"overlay", "later", "child", "panel"}));
    // Entry 1 is "later", which sits directly under its canvas.
    EXPECT_EQ(hits[1].depth, 1);
    // 120 units right of centre is within the panel's half width of 150, but beyond the child's
    // 50, the later image's 25 and the overlay's 10. The result must also replace the four earlier
    // hits.
    events.RaycastAll({200 + 120, 400}, hits); // inside the panel only
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].graphic, panel);
    // An inactive object and a cleared raycastTarget both take an element out of the hits, which
    // leaves "later" and "panel".
    child->Object().SetActive(false);
    overlay->raycastTarget = false;
    events.RaycastAll({200, 400}, hits);
    EXPECT_EQ(hits.size(), 2u);
    (void)later;
}

TEST_F(UITest, AnchoredLayoutFollowsTheScreenSize) {
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->Object().AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {400, 800};
    // At 0 the scale follows the width alone: a screen 800 wide against the reference 400 gives 2,
    // whatever its height.
    scaler->matchWidthOrHeight = 0;
    // A bar stretched along the top with 10-unit margins, 50 high.
    Image* bar = Element(&canvas->Object(), "bar", {0, -10}, {-20, 50});
    RectTransform* rt = bar->GetRectTransform();
    // The anchors span the parent's top edge, so the size's x of -20 is added to the parent's
    // width and its y of 50 is the height itself. With the pivot on the top edge, the offset of
    // -10 is the gap above the bar.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    struct Case {
        int w, h;
        Vec2 min, max; // screen pixels
    };
    // At 800 x 1000 the scale is 2, so the canvas is 400 x 500 units. The bar covers 10 to 390
    // across and 440 to 490 up, which doubles to {20, 880} and {780, 980} in pixels.
    for (const Case& c :
         {Case{400, 800, {10, 740}, {390, 790}}, Case{800, 1000, {20, 880}, {780, 980}}}) {
        world.GetService<Screen>().SetSize(c.w, c.h);
        // No Step runs after the resize, so the layout is brought up to date by hand before the
        // rectangle is read.
        events.UpdateLayout();
        Affine2 m = LocalToScreen(*rt);
        Rect r = rt->GetRect();
        // Two opposite corners are enough because nothing here is rotated.
        Vec2 lo = m.Apply(r.Min()), hi = m.Apply(r.Max());
        EXPECT_NEAR(lo.x, c.min.x, 1e-3) << c.w;
        EXPECT_NEAR(lo.y, c.min.y, 1e-3) << c.w;
        EXPECT_NEAR(hi.x, c.max.x, 1e-3) << c.w;
        EXPECT_NEAR(hi.y, c.max.y, 1e-3) << c.w;
    }
}

// Pins down what happens when the listener list changes during a call: a listener removed before
// its turn is not called, and one added meanwhile waits for the next click.
TEST_F(UITest, ClickRunsListenersAndAReplacementTakesEffectNextClick) {
    Canvas* canvas = MakeCanvas();
    Button* button =
        Element(&canvas->Object(), "button", {}, {100, 40})->Object().AddComponent<Button>();
    std::vector<std::string> calls;
    // Declared outside the handler because the connection has to outlive the call that assigns it.
    Connection replacement;
    // The handler goes on using its captures after it disconnects everything, itself included, so
    // the signal must keep a running handler alive until it returns.
    Connection first = button->onClick.Connect([&] {
        calls.push_back("first");
        // What a view does when it rebinds a button inside its own handler.
        button->onClick.DisconnectAll();
        replacement = button->onClick.Connect([&] { calls.push_back("replacement"); });
    });
    Connection second =
        button->onClick.Connect([&] { calls.push_back("removed before its turn"); });
    Click({200, 400});
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    // A click also selects the button, which the click on empty space further down undoes.
    EXPECT_EQ(events.CurrentSelectedObject(), &button->Object());
    Click({200, 400});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "replacement"}));
    Click({10, 10}); // nothing there: no call, nothing selected
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(events.CurrentSelectedObject(), nullptr);
    // A button that is not interactable still lies under the pointer, but its listeners are not
    // called, so the count stays at 2.
    button->interactable = false;
    Click({200, 400});
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(UITest, ToggleGroupKeepsOneOnAndListenersSeeEachChange) {
    Canvas* canvas = MakeCanvas();
    auto* group = canvas->Object().AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        // The offsets come out as -100, 0 and 100, so the toggles are centred at screen x 100, 200
        // and 300, and boxes 50 wide leave gaps between them.
        Image* img =
            Element(&canvas->Object(), "t", {static_cast<float>(i * 100 - 100), 0}, {50, 50});
        auto* t = img->Object().AddComponent<Toggle>();
        t->isOn = i == 0;
        t->group = Ref<ToggleGroup>(group);
        toggles.push_back(t);
    }
    // Listeners are connected only after this frame, so anything the toggles report while starting
    // up stays out of the list.
    Step();
    std::vector<Connection> listening;
    for (int i = 0; i < 3; ++i) {
        // Each change is logged as the toggle's index with + for on and - for off, so one list
        // shows the order across all three.
        listening.push_back(toggles[static_cast<size_t>(i)]->onValueChanged.Connect(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); }));
    }
    Click({200 + 100, 400});
    // Turning on toggle 2 makes the group switch toggle 0 off, and that listener is heard first.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_FALSE(toggles[0]->IsOn());
    Click({200 + 100, 400}); // the last one on stays on
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(changes.size(), 2u);
    // From here the group may be left with none on, so the next call can switch off the toggle
    // that the click above could not. It logs "2-".
    group->allowSwitchOff = true;
    toggles[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
    // Replacing listeners on a toggle works as on a button.
    toggles[1]->onValueChanged.DisconnectAll();
    // Toggle 1 has no listeners now and toggle 2 is already off, so nothing is logged and "2-"
    // remains the last entry.
    toggles[1]->SetIsOn(true);
    EXPECT_EQ(changes.back(), "2-");
}

// Follows the text through focus, typing, deletion, the length limit and loss of focus. The
// listener gets the whole text after a change, not just the characters typed.
TEST_F(UITest, TypingIntoAnInputFieldFiresValueChanged) {
    Canvas* canvas = MakeCanvas();
    Image* box = Element(&canvas->Object(), "field", {}, {200, 40});
    Text* label = Element<Text>(&box->Object(), "label", {}, {200, 40});
    Text* hint = Element<Text>(&box->Object(), "hint", {}, {200, 40});
    auto* field = box->Object().AddComponent<InputField>();
    field->textComponent = Ref<Text>(label);
    field->placeholder = Ref<Graphic>(hint);
    field->characterLimit = 8;
    std::vector<std::string> values;
    Connection listening =
        field->onValueChanged.Connect([&](const std::string& v) { values.push_back(v); });
    Step();
    // The placeholder shows while the field is empty and is disabled once there is text.
    EXPECT_TRUE(hint->Enabled());
    Input& in = world.GetService<Input>();
    in.InjectText("zzz"); // not focused: ignored
    Step();
    EXPECT_TRUE(values.empty());
    // The click gives the field focus; text injected before it was dropped, not kept for later.
    Click({200, 400});
    in.InjectText("mail@x");
    Step();
    in.InjectKey(KeyCode::Backspace, true);
    Step();
    // Released so that Backspace is not still held while the following text is handled.
    in.InjectKey(KeyCode::Backspace, false);
    // "mail@" has 5 characters and the limit is 8, so only the first 3 of these 5 fit and the text
    // ends as "mail@yz<".
    in.InjectText("yz<b>");
    Step();
    EXPECT_EQ(values, (std::vector<std::string>{"mail@x", "mail@", "mail@yz<"}));
    EXPECT_EQ(label->text, "mail@yz<");
    // The field turns markup off on its label, so a typed "<" is shown as it is and never read as
    // a tag.
    EXPECT_FALSE(label->supportRichText);
    EXPECT_FALSE(hint->Enabled());
    Click({10, 10}); // focus leaves
    in.InjectText("q");
    Step();
    EXPECT_EQ(field->GetText(), "mail@yz<");
}

// The relay finds its operations by the names registered for the target's component, which need
// not match the C++ method names.
TEST_F(UITest, PointerRelayCallsOperationsByNameOnDownAndUp) {
    struct Gate : Component {
        std::vector<std::string> calls;
        void Down() { calls.push_back("down"); }
        void Up() { calls.push_back("up"); }
    };
    // A static local is initialized once per process, so repeating the test does not register the
    // type again.
    [[maybe_unused]] static const bool reg = TypeRegistry::Register<Gate>("WidgetTestGate")
                                                 .Method("SunOnPointerDown", &Gate::Down)
                                                 .Method("PictureOnPointerUp", &Gate::Up);
    Canvas* canvas = MakeCanvas();
    // The object takes ownership of the component, and the type entry passed along is what ties it
    // to the registered method names.
    auto* gate = canvas->Object().AddComponentObject(std::make_unique<Gate>(),
                                                     TypeRegistry::Find("WidgetTestGate"));
    Image* sun = Element(&canvas->Object(), "sun", {}, {80, 80});
    auto* relay = sun->Object().AddComponent<PointerEventRelay>();
    // The target is the canvas object that carries the Gate, while the pointer events arrive at
    // the sun.
    relay->target = Ref<SceneObject>(&canvas->Object());
    relay->pointerDown = "SunOnPointerDown";
    relay->pointerUp = "PictureOnPointerUp";
    Input& in = world.GetService<Input>();
    in.InjectTouch(0, TouchPhase::Began, {200, 400});
    Step();
    EXPECT_EQ(static_cast<Gate*>(gate)->calls, (std::vector<std::string>{"down"}));
    // The sun reaches 40 units from the centre, so {10, 10} is well outside it. The up call goes
    // to where the press began, not to what lies under the finger at the end.
    in.InjectTouch(0, TouchPhase::Moved, {10, 10}); // released elsewhere: up still comes
    in.InjectTouch(0, TouchPhase::Ended, {10, 10});
    Step();
    EXPECT_EQ(static_cast<Gate*>(gate)->calls, (std::vector<std::string>{"down", "up"}));
}

TEST_F(UITest, SliderAndAspectFitterShapeTheirRectangles) {
    Canvas* canvas = MakeCanvas();
    Image* bar = Element(&canvas->Object(), "bar", {}, {200, 20});
    Image* fill = Element(&bar->Object(), "fill", {}, {0, 0});
    auto* slider = bar->Object().AddComponent<Slider>();
    slider->fillRect = Ref<RectTransform>(fill->GetRectTransform());
    // The fill has zero size of its own, so its width comes from its anchors alone: a value of
    // 0.25 puts the right anchor a quarter along the bar.
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill->GetRectTransform()->anchorMax.x, 0.25f);
    // The bar runs from x 100 to 300, so a click at 250 gives (250 - 100) / 200 = 0.75.
    Click({200 + 50, 400}); // three quarters along
    EXPECT_NEAR(slider->value, 0.75f, 1e-4);

    Image* photo = Element(&canvas->Object(), "photo", {}, {10, 10});
    auto* fitter = photo->Object().AddComponent<AspectRatioFitter>();
    // The largest 2:1 rectangle inside the 400 x 800 canvas is limited by the width: 400 x 200.
    // Filling the height would need a width of 1600.
    fitter->aspectMode = AspectMode::FitInParent;
    fitter->aspectRatio = 2;
    fitter->Apply();
    EXPECT_NEAR(photo->GetRectTransform()->Size().x, 400, 1e-3);
    EXPECT_NEAR(photo->GetRectTransform()->Size().y, 200, 1e-3);
}

TEST(WidgetTypes, RegisteringAgainChangesNothing) {
    // The test program's main has registered them (and the scene's) already.
    const TypeInfo* button = TypeRegistry::Find("Button");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(TypeRegistry::Find("RectTransform"), nullptr);
    size_t count = TypeRegistry::All().size();
    engine::ui::RegisterTypes();
    engine::ui::RegisterTypes();
    EXPECT_EQ(TypeRegistry::All().size(), count);
    // The entry's address must stay the same as well, so that TypeInfo pointers taken earlier
    // still point at the registered type.
    EXPECT_EQ(TypeRegistry::Find("Button"), button);
}

// Checks that the fields can be found by name. A missing type ends the test, since its entry is
// read next, while a missing field is reported and the loop goes on.
TEST(WidgetTypes, AreRegisteredWithTheirFields) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    for (const Case& c : {Case{"Canvas", {"renderMode", "sortingOrder"}},
                          Case{"Image", {"sprite", "color", "raycastTarget", "preserveAspect"}},
                          Case{"Text", {"text", "fontSize", "alignment", "color"}},
                          Case{"Button", {"interactable", "targetGraphic"}},
                          Case{"Toggle", {"isOn", "group", "graphic"}},
                          Case{"InputField", {"text", "textComponent", "placeholder"}},
                          Case{"Slider", {"value", "fillRect"}}, Case{"Outline", {"effectColor"}},
                          Case{"AspectRatioFitter", {"aspectMode", "aspectRatio"}},
                          Case{"PointerEventRelay", {"target", "pointerDown", "pointerUp"}}}) {
        const TypeInfo* t = TypeRegistry::Find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        for (const char* f : c.fields) {
            bool found = t->FindField(f) != nullptr;
            // A field may be declared on a base instead of the type itself, so the direct bases
            // are searched too. Bases of bases are not, and a base that is not registered is
            // passed over.
            for (auto base : t->bases) {
                const TypeInfo* b = TypeRegistry::Find(base);
                found = found || (b && b->FindField(f));
            }
            EXPECT_TRUE(found) << c.type << "." << f;
        }
    }
}

} // namespace
