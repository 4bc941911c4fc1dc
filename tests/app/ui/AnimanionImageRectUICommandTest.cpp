/*
 * Drives window animations from request to finished state: a model naming an element, a form and
 * an action is dispatched as an event, a bound command turns it into tweens, and frames are
 * stepped by hand to see where the element stands. Positions, scales, colours and rotation are
 * compared with worked values at half time and at the end. Completion is known from a log line
 * that the command writes, so many checks count log lines. The last tests go through the two
 * pop-up classes, which send the same kind of request for their window and fader. One frame is 0.1
 * s unless a test says otherwise.
 */
#include "app/ui/AnimanionImageRectUICommand.hpp"
#include "app/core/CommandBinder.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/InjectionBinder.hpp"
#include "app/core/MainContextView.hpp"
#include "app/ui/BasePopUpMonoBehaviour.hpp"
#include "app/ui/UIBasePopUpView.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Image.hpp"
#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace app;
using engine::Ease;
using engine::Vec2;
using Model = AnimanionImageRectUIModel;
using Type = Model::AnimationType;
using Action = Model::ActionType;

namespace {

// The text logged when an animation finishes. Counting it tells finished animations from those
// that were killed or never started.
constexpr const char* Completed = "- OnComplete  DOtween";

// Wires the dispatcher, injector and command binder by hand, with no running context, so a
// dispatched request reaches the command directly.
class UIAnimationTest : public pbtest::WorldTest {
  public:
    UIAnimationTest() {
        // Screen and canvas have the same size, and the expected positions follow it: 1080 is one
        // screen width and 5760 is three heights of 1920.
        world.GetService<engine::Screen>().SetSize(1080, 1920);
        injector.BindInstance<EventDispatcher>(&dispatcher);
        // Without the binder the dispatcher would have no commands to run for an event, so this
        // comes before any request.
        dispatcher.SetCommandBinder(&binder);
        binder.Bind(EventGlobal::E_UIAnimanionImageRectUI)
            .To(CommandRegistry::Find("AnimanionImageRectUICommand"))
            .Pooled();
        // The plain pop-up is given no dispatcher of its own and sends its requests through this
        // static pointer.
        MainContextView::strangeDispatcher = &dispatcher;
        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>()->sizeDelta = {1080, 1920};
        element = world.CreateObject("Window", canvas);
        rect = element->AddComponent<engine::RectTransform>();
        // The height of 300 is also the distance that the BottomToTop and TopToBottom forms travel
        // when hiding.
        rect->sizeDelta = {400, 300};
        image = element->AddComponent<engine::Image>();
    }
    // The dispatcher is a member and dies with the fixture, so the static pointer must not go on
    // naming it.
    ~UIAnimationTest() override { MainContextView::strangeDispatcher = nullptr; }

    // The defaults give a linear animation of one second with no delay, so after five frames a
    // value is half-way. The model takes the action after the easing, not straight after the type
    // as here.
    void Request(Type type, Action action, float duration = 1, float delay = 0,
                 Ease ease = Ease::Linear,
                 Model::AnimatorState state = Model::AnimatorState::None) {
        dispatcher.Dispatch(EventGlobal::E_UIAnimanionImageRectUI,
                            Model(element, type, duration, delay, ease, action, state));
    }
    // 10 frames of 0.1 s make one second.
    void Frames(int n) { world.StepFrames(n, 0.1f); }
    int Completions() const { return headless.log.Count(Completed); }
    float RotationZ() const { return element->GetTransform().LocalEulerAngles().z; }
    engine::Tweens& Tweens() { return world.GetService<engine::Tweens>(); }

    EventDispatcher dispatcher;
    // Members are built in this order and destroyed in reverse. The binder keeps the injector's
    // address, so the injector must come first.
    InjectionBinder injector{&world};
    CommandBinder binder{&injector};
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* element = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::Image* image = nullptr;
};

// Every form from a known element state, checked half-way and at its end.
TEST_F(UIAnimationTest, EveryFormEndsWhereItsTableSays) {
    // The checks are stored as functions because forms change different things: some move the
    // element, others scale, colour or turn it.
    struct Row {
        Type type;
        Action action;
        std::function<void(UIAnimationTest&)> halfway;
        std::function<void(UIAnimationTest&)> end;
    };
    // Builds a check for one expected position. The inner function captures by value, since it
    // runs long after this call has returned.
    auto pos = [](Vec2 expected) {
        return [expected](UIAnimationTest& t) {
            EXPECT_NEAR(t.rect->anchoredPosition.x, expected.x, 1e-2f);
            EXPECT_NEAR(t.rect->anchoredPosition.y, expected.y, 1e-2f);
        };
    };
    auto scale = [](engine::Vec3 expected) {
        return [expected](UIAnimationTest& t) {
            engine::Vec3 s = t.element->GetTransform().localScale;
            EXPECT_NEAR(s.x, expected.x, 1e-4f);
            EXPECT_NEAR(s.y, expected.y, 1e-4f);
            EXPECT_NEAR(s.z, expected.z, 1e-4f);
        };
    };
    // Red, green and alpha are compared, blue is not. In these rows blue is expected to equal
    // green.
    auto colour = [](engine::Color expected) {
        return [expected](UIAnimationTest& t) {
            EXPECT_NEAR(t.image->color.r, expected.r, 1e-4f);
            EXPECT_NEAR(t.image->color.g, expected.g, 1e-4f);
            EXPECT_NEAR(t.image->color.a, expected.a, 1e-4f);
        };
    };
    auto spin = [](float z) {
        return [z](UIAnimationTest& t) { EXPECT_NEAR(t.RotationZ(), z, 0.05f); };
    };
    const engine::Color red{1, 0, 0, 1};
    // Half-way values are the mean of start and end. Show forms may set their own start:
    // LeftToCenter begins at (-1080, 0), so it passes (-540, 0). Its Hide starts from the
    // element's (100, 100) and passes (-490, 50) on the way to (-1080, 0). Scale Hide expects z at
    // 0 already half-way while x and y are at 0.5, so z does not shrink along with them.
    const Row rows[] = {
        {Type::Scale, Action::Show, scale({0.5f, 0.5f, 0.5f}), scale({1, 1, 1})},
        {Type::Scale, Action::Hide, scale({0.5f, 0.5f, 0}), scale({0, 0, 0})},
        {Type::BottomToTop, Action::Show, pos({50, 50}), pos({0, 0})},
        {Type::BottomToTop, Action::Hide, pos({50, -100}), pos({0, -300})},
        {Type::TopToBottom, Action::Show, pos({50, 50}), pos({0, 0})},
        {Type::TopToBottom, Action::Hide, pos({50, 200}), pos({0, 300})},
        {Type::Fade, Action::Show, colour({1, 0.5f, 0.5f, 0.5f}), colour({1, 1, 1, 1})},
        {Type::Fade, Action::Hide, colour({1, 0, 0, 0.5f}), colour({1, 0, 0, 0})},
        {Type::LeftToCenter, Action::Show, pos({-540, 0}), pos({0, 0})},
        {Type::LeftToCenter, Action::Hide, pos({-490, 50}), pos({-1080, 0})},
        {Type::DownToCenter, Action::Show, pos({0, -2880}), pos({0, 0})},
        {Type::DownToCenter, Action::Hide, pos({50, -2830}), pos({0, -5760})},
        {Type::UpToCenter, Action::Show, pos({0, 2880}), pos({0, 0})},
        {Type::UpToCenter, Action::Hide, pos({50, 2930}), pos({0, 5760})},
        {Type::Rolling, Action::Show, spin(140), spin(0)},
        {Type::Rolling, Action::Hide, spin(180), spin(0)},
        {Type::FadeScale, Action::Show, scale({3, 3, 3}), scale({1, 1, 1})},
        {Type::FadeScale, Action::Hide, scale({3, 3, 3}), scale({5, 5, 5})},
        {Type::RollingLeftToCenter, Action::Show, pos({-540, 0}), pos({0, 0})},
        {Type::RollingLeftToCenter, Action::Hide, pos({-540, 0}), pos({-1080, 0})},
        {Type::BottomToCenter, Action::Show, pos({0, -1000}), pos({0, 0})},
        {Type::BottomToCenter, Action::Hide, pos({50, -950}), pos({0, -2000})},
        {Type::RightToCenter, Action::Show, pos({540, 0}), pos({0, 0})},
        {Type::RightToCenter, Action::Hide, pos({590, 50}), pos({1080, 0})},
        {Type::FadeToCurrent, Action::Show, colour({1, 0, 0, 0.5f}), colour(red)},
        {Type::FadeToCurrent, Action::Hide, colour({1, 0, 0, 0.5f}), colour({1, 0, 0, 0})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(r.type) << " action "
                                        << static_cast<int>(r.action));
        // Hide forms start from wherever the element is, so each row needs the same known state.
        // Without the reset, a Hide would start where the Show before it ended.
        rect->anchoredPosition = {100, 100};
        element->GetTransform().localScale = {1, 1, 1};
        element->GetTransform().SetLocalEulerAngles({});
        image->color = red;
        // The log keeps growing through the rows, so completions are compared with the count
        // before this request.
        int before = Completions();
        Request(r.type, r.action);
        Frames(5);
        r.halfway(*this);
        Frames(5);
        r.end(*this);
        // One request logs one completion, and no tween may be left over to move the element
        // during the next row.
        EXPECT_EQ(Completions(), before + 1);
        EXPECT_EQ(Tweens().ActiveCount(), 0);
    }
}

TEST_F(UIAnimationTest, ASecondRequestKillsTheFirstWithoutCompletingIt) {
    Request(Type::LeftToCenter, Action::Show);
    Frames(5);
    Request(Type::DownToCenter, Action::Show);
    // The first animation was half-way in at this point. The new request puts the element at its
    // own start in the same call, before a frame has passed.
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, -5760})); // its own set-up values, at once
    EXPECT_EQ(Tweens().CountFor(rect), 1);
    Frames(10);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, 0}));
    // Ten frames complete the second animation. The killed first one must not add a completion, or
    // the count would be 2.
    EXPECT_EQ(Completions(), 1);
    // The element named by its ancestors, as the log has always written it.
    EXPECT_TRUE(headless.log.Contains(
        "AnimanionImageRectUICommand -Canvas\\WindowCanvas\\WindowWindow- Start DOtween"));
    EXPECT_TRUE(headless.log.Contains("AnimanionImageRectUICommand Window End"));
}

TEST_F(UIAnimationTest, BottomToCenterOvershootsWithAmplitudeOne) {
    Request(Type::BottomToCenter, Action::Show, 1, 0, Ease::InBack);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, -2000}));
    world.StepFrames(1, 0.25f);
    // InBack with overshoot 1 at a quarter: -0.03125 (the default overshoot gives -0.0641).
    EXPECT_NEAR(rect->anchoredPosition.y, -2000 - 2000 * 0.03125f, 1e-2f);
}

TEST_F(UIAnimationTest, DelaysAreIgnoredByHideBottomToTopAndShake) {
    Request(Type::BottomToTop, Action::Hide, 1, 0.5f);
    world.StepFrames(1, 0.25f);
    // A quarter of the way to -300 is -75. Had the 0.5 s delay counted, the window would still be
    // at 0.
    EXPECT_NEAR(rect->anchoredPosition.y, -75, 1e-2f);
    rect->anchoredPosition = {};
    Request(Type::BottomToTop, Action::Show, 1, 0.5f);
    // The marker is written after the request. A running tween would overwrite it in the next
    // frame, so finding 100 again proves that the Show form is still waiting.
    rect->anchoredPosition = {0, 100};
    world.StepFrames(1, 0.25f);
    EXPECT_EQ(rect->anchoredPosition.y, 100); // still waiting

    auto shakePath = [&](Action action) {
        // The shake draws random numbers. The same seed before each run is what makes the two
        // paths comparable.
        world.GetRandom().Seed(99);
        element->GetTransform().SetLocalEulerAngles({});
        // With a delay of 5 s, ten frames of 0.1 s would record no movement at all if the delay
        // were respected.
        Request(Type::Shake, action, 1, 5);
        std::vector<float> path;
        for (int i = 0; i < 10; ++i) {
            world.StepFrames(1, 0.1f);
            path.push_back(RotationZ());
        }
        return path;
    };
    std::vector<float> show = shakePath(Action::Show);
    // Compared exactly: the same seed and the same frames must give identical values, so Show and
    // Hide are one and the same shake.
    EXPECT_EQ(show, shakePath(Action::Hide));
    EXPECT_GT(std::fabs(show[1]), 1.0f); // moving although the delay was 5 s
    EXPECT_NEAR(RotationZ(), 0, 1e-3f);
}

TEST_F(UIAnimationTest, FadeToCurrentEndsAtTheOwnColourAndFadeAtWhite) {
    const engine::Color teal{0, 0.5f, 0.5f, 1};
    image->color = teal;
    Request(Type::FadeToCurrent, Action::Show);
    // The image turns transparent at once, so its own colour has to be remembered beforehand for
    // the fade to end there.
    EXPECT_EQ(image->color.a, 0);
    Frames(10);
    EXPECT_EQ(image->color, teal);
    Request(Type::Fade, Action::Show);
    Frames(10);
    // Fade goes to white whatever the image looked like, here from teal. Use FadeToCurrent for an
    // image whose tint must survive.
    EXPECT_EQ(image->color, engine::Color::White());
}

TEST_F(UIAnimationTest, AnimatorStatesAroundTheTween) {
    auto* animator = element->AddComponent<engine::Animator>();
    struct Row {
        Model::AnimatorState state;
        bool before;
        bool during;
        bool after;
    };
    // Each row lists the animator before the request, right after it, and once the tween has
    // ended. In the first four rows the state acts at the start, so the first two values differ.
    // DisableAndReenableAfter, for instance, goes on, off, on.
    const Row rows[] = {
        {Model::AnimatorState::PreDisable, true, false, false},
        {Model::AnimatorState::PreEnable, false, true, true},
        {Model::AnimatorState::DisableAndReenableAfter, true, false, true},
        {Model::AnimatorState::EnableAndRedisableAfter, false, true, false},
        {Model::AnimatorState::PostEnable, false, false, true},
        {Model::AnimatorState::PostDisable, true, true, true},
    };
    for (const Row& r : rows) {
        animator->SetEnabled(r.before);
        Request(Type::Scale, Action::Show, 0.5f, 0, Ease::Linear, r.state);
        EXPECT_EQ(animator->Enabled(), r.during) << static_cast<int>(r.state);
        // The request lasts 0.5 s, so five frames bring it to its end.
        Frames(5);
        EXPECT_EQ(animator->Enabled(), r.after) << static_cast<int>(r.state);
    }
}

TEST_F(UIAnimationTest, BadRequestsDoNothing) {
    // The payload is a plain number, not a model: the command logs that and stops.
    dispatcher.Dispatch(EventGlobal::E_UIAnimanionImageRectUI, 42);
    EXPECT_TRUE(headless.log.Contains("AnimanionImageRectUIModel == NULL"));
    // A well-formed model whose type matches no form. It must start no tween and log no
    // completion.
    Model outside(element, static_cast<Type>(14), 1, 0, Ease::Linear, Action::Show,
                  Model::AnimatorState::None);
    dispatcher.Dispatch(EventGlobal::E_UIAnimanionImageRectUI, outside);
    // 1.2 s is longer than the requested second, so a completion would have shown up by now.
    Frames(12);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
    EXPECT_EQ(Completions(), 0);

    // Nothing is dispatched here. Building the model already writes both messages, for the missing
    // element and for its missing animator.
    Model none(nullptr, Type::Scale, 1, 0, Ease::Linear, Action::Show, Model::AnimatorState::None);
    EXPECT_TRUE(headless.log.Contains("AnimanionImageRectUIModel uiObject == NULL"));
    EXPECT_TRUE(headless.log.Contains("AnimanionImageRectUIModel animator== NULL"));
    // Rolling without a graphic still rolls.
    element->GetComponent<engine::Image>()->SetEnabled(false);
    // This element has a rectangle but no image, so the model logs the missing image while the
    // turn, which needs only the transform, still runs to its end.
    engine::SceneObject* bare = world.CreateObject("Bare", canvas);
    bare->AddComponent<engine::RectTransform>();
    dispatcher.Dispatch(
        EventGlobal::E_UIAnimanionImageRectUI,
        Model(bare, Type::Rolling, 1, 0, Ease::Linear, Action::Show, Model::AnimatorState::None));
    EXPECT_TRUE(headless.log.Contains("AnimanionImageRectUIModel image== NULL"));
    Frames(10);
    EXPECT_EQ(Completions(), 1);
}

TEST_F(UIAnimationTest, PopUpViewOpensWithTheFaderAndClosesWithWindowAndFader) {
    engine::SceneObject* popup = world.CreateObject("UICanvasPopUp", canvas);
    auto* view = popup->AddComponent<UIBasePopUpView>();
    // No context is running to inject the dispatcher, so the view gets it by hand before its first
    // request.
    view->dispatcher = &dispatcher;
    view->window = element;
    engine::SceneObject* faderObject = world.CreateObject("Fader", popup);
    faderObject->AddComponent<engine::RectTransform>();
    auto* fader = faderObject->AddComponent<engine::Image>();
    view->fader = fader;
    view->faderColor = 0.8f;
    int opened = 0;
    view->AnimateOpening([&] { ++opened; });
    // The fader is made transparent at once and then rises to `faderColor`, here 0.8, within a
    // second.
    EXPECT_EQ(fader->color.a, 0);
    Frames(10);
    EXPECT_NEAR(fader->color.a, 0.8f, 1e-5f);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, 0})); // the window did not move

    view->AnimateClosing();
    // Closing takes half the opening time: after 0.5 s the fader is clear and the window is at
    // -2000.
    Frames(5);
    EXPECT_NEAR(fader->color.a, 0, 1e-5f);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, -2000}));

    view->fader = nullptr;
    view->AnimateOpening([&] { ++opened; });
    Frames(10);
    // Without a fader the opening callback does not run and the count stays at 1, so nothing
    // essential may depend on it in a pop-up that has none.
    EXPECT_EQ(opened, 1);
}

TEST_F(UIAnimationTest, PlainPopUpOpensAndClosesThroughTheStaticBus) {
    auto* popup = world.CreateObject("GiftPopUp", canvas)->AddComponent<BasePopUpMonoBehaviour>();
    popup->window = element;
    engine::SceneObject* faderObject = world.CreateObject("Fader", &popup->Object());
    faderObject->AddComponent<engine::RectTransform>();
    auto* fader = faderObject->AddComponent<engine::Image>();
    popup->fader = fader;
    popup->AnimateOpening();
    // Unlike the view in the test before, this pop-up moves its window on opening, starting it
    // from -2000 at once.
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, -2000}));
    Frames(5);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, 0}));       // over the closing time
    // The window needs 0.5 s and the fader a full second. At half time InSine gives 1 - cos(45°) =
    // 0.2928932, and times the target alpha 0.5 that is about 0.146.
    EXPECT_NEAR(fader->color.a, 0.5f * 0.2928932f, 1e-5f); // InSine half-way
    Frames(5);
    EXPECT_NEAR(fader->color.a, 0.5f, 1e-5f);

    int closed = 0;
    popup->AnimateClosing([&] { ++closed; });
    Frames(5);
    // The callback comes once, at the end of the 0.5 s closing.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{0, -2000}));
    popup->fader = nullptr;
    popup->AnimateClosing([&] { ++closed; });
    // A full second outlasts the closing, so the unchanged count means that without a fader the
    // callback does not come at all, not that it is late.
    Frames(10);
    EXPECT_EQ(closed, 1);
}

} // namespace
