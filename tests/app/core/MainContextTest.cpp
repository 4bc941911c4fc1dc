/*
 * Runs the application's main scene in a headless world and checks the life of its context:
 * start-up, command sequences, input, routines, views with their mediators, injected services and
 * class-wide fields. BuildMainScene only prepares the root; the context exists from the first Step
 * and the class-wide bus from the second, so most tests step before they use either. Probe
 * commands registered under other commands' names write to one shared trace, which shows what ran,
 * in which order and in which frame.
 */
#include "app/core/AppDataModel.hpp"
#include "app/core/BaseCommand.hpp"
#include "app/core/BaseMediator.hpp"
#include "app/core/BaseView.hpp"
#include "app/core/CoroutineExecutor.hpp"
#include "app/core/FireBaseEventTracking.hpp"
#include "app/core/GestureRecognizer.hpp"
#include "app/core/ILocalization.hpp"
#include "app/core/Log.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/core/MediationBinder.hpp"
#include "app/core/StartupCommands.hpp"
#include "device/permissions/Permissions.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Toggle.hpp"

#include "tests/support/HeadlessWorld.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::EventGlobal;
using app::MainContextView;

struct Trace {
    std::string name;
    long frame;
};
// Shared by all tests here, so whoever reads it has to clear it first: ContextTest does so in
// SetUp, the start-up test once per case.
std::vector<Trace> trace;

// Stands in for a command of another subsystem: records that it ran, and in which frame.
template <int N> struct ProbeCommand : app::BaseCommand {
    // Each N makes a separate class and so a separate name, which lets one template stand for
    // several commands.
    static inline const char* name = "";
    void Execute() override { trace.push_back({name, world->GetTime().frameCount}); }
};

template <int N> bool RegisterProbe(const char* name) {
    // The name is set before the registration, so a probe never runs under the empty default.
    ProbeCommand<N>::name = name;
    return app::CommandRegistry::Register<ProbeCommand<N>>(name);
}

// The variable exists for its initialiser alone, which registers the probes before the tests run.
// The && chain stops at the first registration that returns false.
[[maybe_unused]] const bool probes = RegisterProbe<1>("UICanvasLoadingScreenShowCommand") &&
                                     RegisterProbe<2>("AddScreenshotViewCommand") &&
                                     RegisterProbe<3>("UICanvasLoadingScreenHideCommand") &&
                                     RegisterProbe<4>("UICanvasHUDHideCommand") &&
                                     RegisterProbe<5>("RemoveScreenshotViewCommand");

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Trace& t : trace) {
        out.push_back(t.name);
    }
    return out;
}

class ContextTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        trace.clear();
        // Nothing has started after this call; a test can still set permissions or switches that
        // the start-up will read.
        app::BuildMainScene(world);
    }
    // Needs at least one Step before it, as the instance is null until the root's first frame.
    app::MainContextInput& Context() { return *MainContextView::instance->context; }
    app::EventDispatcher& Bus() { return *Context().GetDispatcher(); }
    device::Permissions& Permissions() { return world.GetService<device::Permissions>(); }
    engine::Screen& Screen() { return world.GetService<engine::Screen>(); }
    int Requests() { return static_cast<int>(Permissions().Requests().size()); }
    // Runs until the start-up sequence is over (it waits a frame, then for the permission).
    void FinishStartUp() { Step(3); }
};

TEST_F(ContextTest, TheRootStartsTheContextOnItsFirstFrame) {
    // Building the scene is not enough to start the context.
    EXPECT_EQ(MainContextView::instance, nullptr);
    Step();
    ASSERT_NE(MainContextView::instance, nullptr);
    ASSERT_NE(MainContextView::instance->context, nullptr);
    EXPECT_TRUE(MainContextView::instance->isRunContext);
    EXPECT_FALSE(MainContextView::APPLICATION_PERSISTENTDATAPATH.empty());
    EXPECT_TRUE(app::Log::isLogEnadle); // a development build
    EXPECT_EQ(Screen().SleepTimeout(), engine::Screen::NeverSleep);
    // The bus cache fills on the next frame.
    Step();
    EXPECT_EQ(MainContextView::strangeDispatcher, Context().GetDispatcher());
    EXPECT_EQ(MainContextView::GetStrangeInjectionBinder(), &Context().GetInjectionBinder());
    // The root survives scene loads.
    world.RegisterScene(2, [](engine::World&) {});
    // Scene 2 is registered with an empty builder, so the two objects found afterwards can only
    // have come over from before the load.
    world.LoadScene(2);
    Step();
    EXPECT_NE(world.Find("MainContextView"), nullptr);
    EXPECT_NE(world.Find("CoroutineWorker"), nullptr);
}

TEST_F(ContextTest, StartUpSequenceRunsOnceInOrder) {
    FinishStartUp();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].name, "UICanvasLoadingScreenShowCommand");
    EXPECT_EQ(trace[0].frame, 1);
    // Portrait at once, one frame of waiting, the permission granted a frame later.
    EXPECT_EQ(trace[1].name, "AddScreenshotViewCommand");
    EXPECT_EQ(trace[1].frame, 3);
    EXPECT_EQ(Requests(), 1);
    // The binding is removed once its sequence has completed, which is why the second dispatch
    // below runs no command and asks for no permission.
    EXPECT_EQ(Context().GetCommandBinder().GetBinding(EventGlobal::E_NormalStart), nullptr);

    Bus().Dispatch(EventGlobal::E_NormalStart);
    Step(3);
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_EQ(Requests(), 1);
}

TEST(StartUpTest, DeniedCameraPermissionIsAskedAgainUntilGranted) {
    struct Case {
        int denials;
        int requests;
        long screenshotFrame;
    };
    // Each denial costs one more request and one more frame: with 4 denials there are 4 + 1 = 5
    // requests, and the screenshot command runs in frame 3 + 4 = 7.
    const Case cases[] = {{0, 1, 3}, {1, 2, 4}, {4, 5, 7}};
    for (const Case& c : cases) {
        // The start-up sequence runs once per context, so every case needs a world of its own.
        pbtest::HeadlessWorld local;
        trace.clear();
        app::BuildMainScene(local.world);
        auto& permissions = local.world.GetService<device::Permissions>();
        // Has to come before the first step, or the first request could be granted already.
        permissions.DenyNext(app::PermissionRequestComman::CameraPermission, c.denials);
        // Ten frames leave room for the slowest case, which ends in frame 7.
        local.Step(10);
        EXPECT_EQ(static_cast<int>(permissions.Requests().size()), c.requests) << c.denials;
        ASSERT_EQ(Names().back(), "AddScreenshotViewCommand") << c.denials;
        EXPECT_EQ(trace.back().frame, c.screenshotFrame) << c.denials;
        EXPECT_EQ(permissions.Requests().front(), "android.permission.CAMERA");
    }
}

TEST_F(ContextTest, APermissionNeverGrantedHoldsTheSequenceForEver) {
    Permissions().SetDenied(app::PermissionRequestComman::CameraPermission, true);
    Step(30);
    EXPECT_EQ(Names(), std::vector<std::string>{"UICanvasLoadingScreenShowCommand"});
    EXPECT_EQ(Requests(), 29); // once per frame from the third frame on
    // The sequence has not completed, so its binding is still there.
    EXPECT_NE(Context().GetCommandBinder().GetBinding(EventGlobal::E_NormalStart), nullptr);
    // The sequence is still asking, so a single frame is enough for it to go on once the denial is
    // lifted.
    Permissions().SetDenied(app::PermissionRequestComman::CameraPermission, false);
    Step();
    EXPECT_EQ(Names().back(), "AddScreenshotViewCommand");
}

TEST_F(ContextTest, NotNormalStartRaisesDebugStart) {
    // The switch is class-wide and is read during start-up, so it is changed before the first step
    // and put back straight after the run.
    app::AppLoadCommand::isNormalStart = false;
    Step(3);
    app::AppLoadCommand::isNormalStart = true;
    EXPECT_EQ(Names(), std::vector<std::string>{"UICanvasLoadingScreenHideCommand"});
    // The debug start ran and used up its binding, while the normal start was not raised and keeps
    // its own.
    EXPECT_EQ(Context().GetCommandBinder().GetBinding(EventGlobal::E_DebugStart), nullptr);
    EXPECT_NE(Context().GetCommandBinder().GetBinding(EventGlobal::E_NormalStart), nullptr);
}

TEST_F(ContextTest, HudHideWaitsForPortraitBeforeRemovingTheScreenshotView) {
    struct Case {
        std::string what;
        // The orientation the device is in when the event is raised, as opposed to the one the
        // command asks for.
        engine::ScreenOrientation current;
        // Whether the simulated device turns when an orientation is requested.
        bool follows;
        int framesUntilRemoved; // 0: inside the dispatch; -1: not until the device turns
    };
    const std::vector<Case> cases = {
        {"already portrait", engine::ScreenOrientation::Portrait, true, 0},
        {"turns next frame", engine::ScreenOrientation::LandscapeLeft, true, 1},
        {"refuses to turn", engine::ScreenOrientation::LandscapeLeft, false, -1},
    };
    // The start-up has its own wait for portrait and its own probes; finishing it first keeps both
    // out of the cases.
    FinishStartUp();
    for (const Case& c : cases) {
        trace.clear();
        Screen().SetFollowsRequest(c.follows);
        Screen().SetCurrentOrientation(c.current);
        Bus().Dispatch(EventGlobal::E_UICanvasHUDHide);
        // The request for portrait is made inside the dispatch in every case, even when the device
        // does not obey it.
        EXPECT_EQ(Screen().Orientation(), engine::ScreenOrientation::Portrait) << c.what;
        if (c.framesUntilRemoved == 0) {
            EXPECT_EQ(Names(), (std::vector<std::string>{"UICanvasHUDHideCommand",
                                                         "RemoveScreenshotViewCommand"}))
                << c.what;
            // The sequence ended inside the dispatch, so there is no frame to wait for.
            continue;
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"UICanvasHUDHideCommand"}) << c.what;
        if (c.framesUntilRemoved < 0) {
            // Five frames without a change show that the command really waits for the device and
            // does not give up after a while.
            Step(5);
            EXPECT_EQ(trace.size(), 1u) << c.what;
            Screen().SetCurrentOrientation(engine::ScreenOrientation::Portrait);
        }
        Step();
        EXPECT_EQ(Names().back(), "RemoveScreenshotViewCommand") << c.what;
    }
}

TEST_F(ContextTest, OrientationEventsStartTheirOwnCommandOnly) {
    FinishStartUp();
    trace.clear();
    // With a device that ignores requests, the landscape command stays in its wait while the next
    // event is raised, so the test sees that one does not block the other.
    Screen().SetFollowsRequest(false);
    Bus().Dispatch(EventGlobal::E_ScreenOrientationLandscape);
    EXPECT_EQ(Screen().Orientation(), engine::ScreenOrientation::LandscapeLeft);
    Bus().Dispatch(EventGlobal::E_ScreenOrientationAuto);
    EXPECT_EQ(Screen().Orientation(), engine::ScreenOrientation::AutoRotation);
    // None of the probes belongs to these two events, so an entry here would mean that another
    // sequence had been started.
    EXPECT_TRUE(trace.empty());
    // The landscape command is still waiting; it finishes when the device turns.
    Screen().SetCurrentOrientation(engine::ScreenOrientation::LandscapeLeft);
    Step();
}

struct BackCounter : engine::Component {
    int presses = 0;
    void OnBack() { ++presses; }
};

TEST_F(ContextTest, BackKeyRaisesOnePressPerKeyDown) {
    FinishStartUp();
    auto* counter = world.CreateObject("counter")->AddComponent<BackCounter>();
    Bus().AddListener(EventGlobal::E_AppBackButton, counter, &BackCounter::OnBack);
    auto& input = world.GetService<engine::Input>();
    const std::string line = "<color=red><size=14><b>Escape Key EVENT</b></size></color>";
    input.InjectKey(engine::KeyCode::Escape, true);
    // Four frames with the key down have to count as one press, so the event follows the change of
    // the key and not its state.
    Step(4); // held
    EXPECT_EQ(counter->presses, 1);
    EXPECT_EQ(headless.log.Count(line), 1);
    input.InjectKey(engine::KeyCode::Escape, false);
    // The frame with the key up is needed: without it the next key-down would not be a new press.
    Step();
    input.InjectKey(engine::KeyCode::Escape, true);
    Step();
    EXPECT_EQ(counter->presses, 2);
    EXPECT_EQ(headless.log.Count(line), 2);
}

struct InputOrder : engine::Component {
    std::vector<std::string> heard;
    void OnBack() { heard.push_back("back"); }
    void OnTap() { heard.push_back("tap"); }
};

TEST_F(ContextTest, TheGestureRecogniserRunsEveryFrameAfterTheBackKey) {
    FinishStartUp();
    ASSERT_NE(Context().Gestures(), nullptr);
    auto* order = world.CreateObject("order")->AddComponent<InputOrder>();
    Bus().AddListener(EventGlobal::E_AppBackButton, order, &InputOrder::OnBack);
    Bus().AddListener(EventGlobal::E_InputTap, order, &InputOrder::OnTap);
    auto& input = world.GetService<engine::Input>();
    // The mouse stands in for the finger on a desktop: a press is a tap.
    input.InjectKey(engine::KeyCode::Escape, true);
    input.InjectMouseButton(0, true);
    Step();
    // Both inputs arrive in the same frame, so the order in this list is the order in which the
    // context handles them.
    EXPECT_EQ(order->heard, (std::vector<std::string>{"back", "tap"}));
    input.InjectKey(engine::KeyCode::Escape, false);
    input.InjectMouseButton(0, false);
    // Lets the recognizer see the button up, so that the following press is a new tap. Escape is
    // up as well, so that press adds only "tap".
    Step();
    input.InjectMouseButton(0, true);
    Step();
    EXPECT_EQ(order->heard, (std::vector<std::string>{"back", "tap", "tap"}));
}

// A component that uses the class-wide bus operations from its first frame on.
struct EarlyUser : engine::Component {
    int heard = 0;
    // Starts as true, so that the false expected later has to come from the call in Start.
    bool hadAtStart = true;
    bool added = false;
    void OnHeard() { ++heard; }
    // Runs in the first frame, before the bus is cached. Each of the three calls warns once and
    // has no other effect, which gives the count of 3 in the test.
    void Start() override {
        hadAtStart = MainContextView::HasListenerStrangeEvent(EventGlobal::E_HintShow, this,
                                                              &EarlyUser::OnHeard);
        MainContextView::AddListenerStrangeEvent(EventGlobal::E_HintShow, this,
                                                 &EarlyUser::OnHeard);
        MainContextView::DispatchStrangeEvent(EventGlobal::E_HintShow);
    }
    void Update() override {
        // Frame 2 is the first in which the cached bus is there. Doing this in one frame only
        // keeps the count of dispatches at one.
        if (GetWorld().GetTime().frameCount == 2) {
            MainContextView::AddListenerStrangeEvent(EventGlobal::E_HintShow, this,
                                                     &EarlyUser::OnHeard);
            added = MainContextView::HasListenerStrangeEvent(EventGlobal::E_HintShow, this,
                                                             &EarlyUser::OnHeard);
            MainContextView::DispatchStrangeEvent(EventGlobal::E_HintShow, true);
        }
    }
};

TEST_F(ContextTest, BusOperationsBeforeTheContextWarnAndWorkOnTheNextFrame) {
    auto* user = world.CreateObject("early")->AddComponent<EarlyUser>();
    Step();
    EXPECT_FALSE(user->hadAtStart);
    EXPECT_EQ(headless.log.Count("strangeDispatcher Not Ready"), 3);
    EXPECT_EQ(user->heard, 0);
    Step();
    EXPECT_TRUE(user->added);
    // The one call comes from the dispatch in Update; the dispatch made in Start was dropped and
    // is not delivered later.
    EXPECT_EQ(user->heard, 1);
    EXPECT_EQ(headless.log.Count("strangeDispatcher Not Ready"), 3);
    MainContextView::RemoveListenerStrangeEvent(EventGlobal::E_HintShow, user, &EarlyUser::OnHeard);
    EXPECT_FALSE(MainContextView::HasListenerStrangeEvent(EventGlobal::E_HintShow, user,
                                                          &EarlyUser::OnHeard));
}

TEST_F(ContextTest, InjectionBinderBeforeTheContextWarns) {
    // No Step has run, so there is no context yet: the caller gets null and a warning.
    EXPECT_EQ(MainContextView::GetStrangeInjectionBinder(), nullptr);
    EXPECT_TRUE(headless.log.Contains("injectionBinder Not Ready"));
}

// A command that retains itself around a routine.
struct RoutineCommand : app::BaseCommand {
    // Static because the binder creates the command, so the test has no instance on which to set
    // it.
    static inline int waitFrames = 0;
    void Execute() override {
        // Has to come before the routine starts: with no frames to wait, Execute runs the routine
        // through to its Release before it returns.
        Retain();
        trace.push_back({"routine begin", 0});
        Executer->Execute(Run());
        trace.push_back({"routine end", 0});
    }
    engine::Routine Run() {
        // With waitFrames at 0 the loop is skipped and the routine ends without ever suspending.
        for (int i = 0; i < waitFrames; ++i) {
            co_await engine::NextFrame();
        }
        Release();
    }
};
struct AfterCommand : app::BaseCommand {
    void Execute() override { trace.push_back({"after", 0}); }
};

TEST_F(ContextTest, ARoutineThatEndsAtOnceReleasesInsideExecute) {
    FinishStartUp();
    auto& binder = Context().GetCommandBinder();
    binder.Bind(EventGlobal::E_HintTapShow)
        .To<RoutineCommand, AfterCommand>()
        .InSequence()
        .Pooled();
    trace.clear();
    RoutineCommand::waitFrames = 0;
    Bus().Dispatch(EventGlobal::E_HintTapShow);
    // "after" stands between the two entries because Release starts the next command of the
    // sequence at once, while the first one is still inside its Execute.
    EXPECT_EQ(Names(), (std::vector<std::string>{"routine begin", "after", "routine end"}));
    trace.clear();
    RoutineCommand::waitFrames = 2;
    Bus().Dispatch(EventGlobal::E_HintTapShow);
    Step();
    // One of the two frames has passed, so the routine is still waiting and the sequence is held.
    EXPECT_EQ(Names(), (std::vector<std::string>{"routine begin", "routine end"}));
    Step();
    EXPECT_EQ(Names().back(), "after");
}

// Releases itself, raises another event, then still writes its own field.
struct LateWriter : app::BaseCommand {
    // Static so that the sum can still be read once the commands are gone.
    static inline int finished = 0;
    int steps = 0;
    void Execute() override {
        Retain();
        Executer->Execute(Run());
    }
    engine::Routine Run() {
        co_await engine::NextFrame();
        // Nothing retains the command from here on, yet the lines below still use its fields. The
        // nested dispatch runs another command in between, so the object has to stay alive until
        // this step of the routine is over.
        Release();
        dispatcher->Dispatch(EventGlobal::E_HintHide);
        ++steps;
        finished += steps;
    }
};

TEST_F(ContextTest, AnUnpooledCommandLivesUntilItsRoutineStepIsOver) {
    FinishStartUp();
    auto& binder = Context().GetCommandBinder();
    binder.Bind(EventGlobal::E_HintShow).To<LateWriter>();
    binder.Bind(EventGlobal::E_HintHide).To<AfterCommand>();
    LateWriter::finished = 0;
    Bus().Dispatch(EventGlobal::E_HintShow);
    Bus().Dispatch(EventGlobal::E_HintShow);
    Step(2);
    // Two dispatches make two commands, each raising its own steps from 0 to 1, so the sum is 1 +
    // 1 = 2. One shared object would give 1 + 2 = 3.
    EXPECT_EQ(LateWriter::finished, 2);
}

// The routine never ends by itself and keeps a reference to the counter, so it has to be stopped
// before that variable goes out of scope. Counting before the wait makes the start itself count as
// 1.
engine::Routine CountFrames(int& frames) {
    for (;;) {
        ++frames;
        co_await engine::NextFrame();
    }
}

TEST_F(ContextTest, ExecutorRunsStopsAndStopsEverythingAfterStopCoroutines) {
    Step();
    auto* executor = Context().GetInjectionBinder().Get<app::IExecutor>();
    ASSERT_NE(executor, nullptr);
    EXPECT_EQ(executor, app::CoroutineExecutor::instance);
    int a = 0, b = 0;
    engine::RoutineHandle ha = executor->Execute(CountFrames(a));
    EXPECT_EQ(a, 1); // the first step runs inside Execute
    Step(2);
    // One count from the start and one for each of the two frames.
    EXPECT_EQ(a, 3);
    executor->StopExecution(ha);
    Step();
    EXPECT_EQ(a, 3);

    // The stop is carried out later, at the worker's update, so it also takes the routine that is
    // started on the next line.
    app::CoroutineExecutor::instance->Worker()->StopCoroutines();
    executor->Execute(CountFrames(b));
    EXPECT_EQ(b, 1);
    Step(3);
    EXPECT_EQ(b, 1); // stopped at the worker's next update
}

// A screen view and its mediator that report every call.
struct TestView : app::BaseView {
    std::vector<std::string> calls;
    // Notes whether the bus had been injected by the time the mediator asked the view to load.
    void LoadView() { calls.push_back(dispatcher ? "LoadView" : "LoadView without bus"); }
    void RemoveView() { calls.push_back("RemoveView"); }
};
struct TestMediator : app::BaseMediator {
    TestView* view = nullptr;
    std::vector<std::string>* calls = nullptr;
    void PreRegister() override {
        // The view is fetched from the shared scene object because injection has not happened yet.
        // The pointer leads into the view's own list, so both classes write to one list and their
        // order can be compared.
        calls = &static_cast<TestView&>(*GetComponent<TestView>()).calls;
        calls->push_back(dispatcher ? "PreRegister injected" : "PreRegister");
    }
    void OnRegister() override {
        calls->push_back("OnRegister");
        view->LoadView();
    }
    void OnRemove() override {
        calls->push_back("OnRemove");
        view->RemoveView();
    }
};

TEST_F(ContextTest, ViewsRegisterOnTheirFirstFrameAndMediatorsFollowTheirObject) {
    Step();
    // The binding has to exist before the view's first frame, as that is when the view looks for
    // its mediator.
    Context().GetMediationBinder().Bind<TestView, TestMediator>();
    engine::SceneObject* screen = world.CreateObject("UICanvasTest");
    auto* view = screen->AddComponent<TestView>();
    EXPECT_TRUE(view->calls.empty());
    Step();
    auto* mediator = screen->GetComponent<TestMediator>();
    ASSERT_NE(mediator, nullptr);
    // "PreRegister" without "injected" shows that the mediator has no bus at that point, while
    // "LoadView" shows that the view has one.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"PreRegister", "OnRegister", "LoadView"}));
    EXPECT_EQ(mediator->view, view);
    EXPECT_NE(view->texts, nullptr);
    EXPECT_NE(view->Executer, nullptr);
    EXPECT_NE(view->eventTracking, nullptr);
    const auto back = &app::BaseMediator::onAppBackButton;
    // Fresh: not subscribed to the back key.
    EXPECT_FALSE(Bus().HasListener(EventGlobal::E_AppBackButton, mediator, back));

    view->calls.clear();
    // Switching the object off and on removes and registers the same mediator again; PreRegister
    // belongs to its creation and is not repeated.
    screen->SetActive(false);
    EXPECT_FALSE(Bus().HasListener(EventGlobal::E_AppBackButton, mediator, back));
    screen->SetActive(true);
    EXPECT_EQ(view->calls,
              (std::vector<std::string>{"OnRemove", "RemoveView", "OnRegister", "LoadView"}));
    // The second registration does subscribe to the back key, unlike the first, and the dispatch
    // below makes the handler log its line.
    EXPECT_TRUE(Bus().HasListener(EventGlobal::E_AppBackButton, mediator, back));
    Bus().Dispatch(EventGlobal::E_AppBackButton);
    EXPECT_TRUE(headless.log.Contains(
        "<color=red><size=14><b>Escape Key EVENT DISABLE</b></size></color>"));

    // The mediator is subscribed at this moment, so a count of 0 afterwards shows that the
    // destroyed object left no listener behind.
    world.Destroy(screen);
    Step();
    EXPECT_EQ(Bus().ListenerCount(EventGlobal::E_AppBackButton), 0);
}

TEST_F(ContextTest, AViewMediatedAtOnceIsNotRegisteredAgain) {
    Step();
    auto& binder = Context().GetMediationBinder();
    binder.Bind<TestView, TestMediator>();
    engine::SceneObject* screen = world.CreateObject("UICanvasNow");
    auto* view = screen->AddComponent<TestView>();
    // Mediating by hand does at once what the view's first frame would do; a second call finds the
    // work done and returns false.
    EXPECT_TRUE(binder.Mediate(*view));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"PreRegister", "OnRegister", "LoadView"}));
    EXPECT_FALSE(binder.Mediate(*view));
    Step(2);
    // The view's first frame has passed without adding calls or a second mediator.
    EXPECT_EQ(view->calls.size(), 3u);
    EXPECT_EQ(screen->GetComponents<TestMediator>().size(), 1u);
}

struct RemovalCounter : app::BaseView {
    // Static because the view is destroyed before the test reads the count.
    static inline int removed = 0;
    void LoadView() {}
    void RemoveView() { ++removed; }
};
struct RemovalMediator : app::BaseMediator {
    RemovalCounter* view = nullptr;
    void OnRegister() override { view->LoadView(); }
    void OnRemove() override { view->RemoveView(); }
};

TEST_F(ContextTest, DestroyingAScreenRemovesItsViewOnce) {
    Step();
    Context().GetMediationBinder().Bind<RemovalCounter, RemovalMediator>();
    engine::SceneObject* screen = world.CreateObject("UICanvasGone");
    screen->AddComponent<RemovalCounter>();
    Step();
    RemovalCounter::removed = 0;
    world.Destroy(screen);
    // The second frame would reveal a removal that was reported again later.
    Step(2);
    EXPECT_EQ(RemovalCounter::removed, 1);
}

struct FakeCamera : engine::Component {};
[[maybe_unused]] const bool cameraType = engine::TypeRegistry::Register<FakeCamera>("Camera");

struct CameraCommand : app::BaseCommand {
    static inline engine::SceneObject* found = nullptr;
    void Execute() override { found = getCamera(); }
};

TEST_F(ContextTest, GetCameraPrefersTheMainCamera) {
    Step();
    auto& binder = Context().GetCommandBinder();
    binder.Bind(EventGlobal::E_HintHide).To<CameraCommand>();
    Bus().Dispatch(EventGlobal::E_HintHide);
    // With no camera in the scene the result is null and the miss is logged with a stack.
    EXPECT_EQ(CameraCommand::found, nullptr);
    EXPECT_TRUE(headless.log.Contains("CameraObject = null Stack:"));

    engine::SceneObject* other = world.CreateObject("Other");
    other->AddComponent<FakeCamera>();
    Bus().Dispatch(EventGlobal::E_HintHide);
    EXPECT_EQ(CameraCommand::found, other);
    // Created after the other camera, so it is the tag that decides and not the order of creation.
    engine::SceneObject* main = world.CreateObject("Main");
    main->SetTag("MainCamera");
    main->AddComponent<FakeCamera>();
    Bus().Dispatch(EventGlobal::E_HintHide);
    EXPECT_EQ(CameraCommand::found, main);
}

TEST_F(ContextTest, CoreServicesAreBoundAndTextsAreEmptyForNow) {
    Step();
    auto& injector = Context().GetInjectionBinder();
    ASSERT_NE(injector.Get<app::ILocalization>(), nullptr);
    EXPECT_EQ(injector.Get<app::ILocalization>()->GetText("button.ok", true), "");
    EXPECT_EQ(injector.Get<app::ILocalization>()->GetImage({}), nullptr);
    EXPECT_NE(injector.Get<app::IEventTracking>(), nullptr);
    EXPECT_NE(injector.Get<app::AppDataModel>(), nullptr);
    // Injected classes and the context share one bus, so a listener added through either hears the
    // events of both.
    EXPECT_EQ(injector.Get<app::EventDispatcher>(), Context().GetDispatcher());
}

// What one world's run leaves in the class-wide fields, and what another run starts from.
void ChangeClassWideFields() {
    // Each value differs from the initial one checked below, so a field that is not reset shows
    // up.
    app::AppDataModel::isDebug = true;
    app::AppLoadCommand::isNormalStart = false;
    MainContextView::UseGyro = true;
    app::GestureRecognizer::tapGlobalCount = 7;
    app::GestureRecognizer::mouseOldStatus = true;
    app::Log::isSaveToLogConsoleEnable = true;
    // Needs the console switch set just above; otherwise the console text would stay empty and
    // prove nothing.
    app::Log::Write("kept");
}
void ExpectInitialClassWideFields(const char* when) {
    // Adds the given moment to each failure message, as the same checks run twice in one test.
    SCOPED_TRACE(when);
    EXPECT_EQ(MainContextView::instance, nullptr);
    EXPECT_EQ(MainContextView::strangeDispatcher, nullptr);
    EXPECT_EQ(MainContextView::injectionBinder, nullptr);
    EXPECT_EQ(app::CoroutineExecutor::instance, nullptr);
    EXPECT_FALSE(MainContextView::UseGyro);
    EXPECT_FALSE(app::AppDataModel::isDebug);
    EXPECT_TRUE(app::AppLoadCommand::isNormalStart);
    EXPECT_EQ(app::GestureRecognizer::tapGlobalCount, 0);
    EXPECT_FALSE(app::GestureRecognizer::mouseOldStatus);
    EXPECT_FALSE(app::Log::isSaveToLogConsoleEnable);
    EXPECT_EQ(app::Log::textFromLogConsole, "");
}

TEST(ClassWideFieldsTest, EachWorldsContextStartsThemAfreshAndPutsThemBack) {
    {
        // The block ends this world before the first check, which shows that the fields are put
        // back when a world goes.
        pbtest::HeadlessWorld first;
        app::BuildMainScene(first.world);
        first.Step(2);
        ASSERT_NE(MainContextView::strangeDispatcher, nullptr);
        ASSERT_NE(app::CoroutineExecutor::instance, nullptr);
        ChangeClassWideFields();
    }
    ExpectInitialClassWideFields("after a world");
    // Changed again with no world alive, so the next check can pass only if building the new scene
    // starts the fields afresh.
    ChangeClassWideFields();
    pbtest::HeadlessWorld second;
    app::BuildMainScene(second.world);
    ExpectInitialClassWideFields("a new world's root");
    second.Step();
    EXPECT_NE(MainContextView::instance, nullptr);
}

TEST(FireBaseEventTrackingTest, BlanksBecomeUnderscoresAndNothingIsSent) {
    struct Case {
        std::string_view in, out;
    };
    // Every blank becomes one underscore, also at the ends and in a row: two blanks give two
    // underscores. An empty name stays empty.
    const Case cases[] = {{"LoadingScreen", "LoadingScreen"},
                          {"Open https://example.org/a b", "Open_https://example.org/a_b"},
                          {" two  blanks ", "_two__blanks_"},
                          {"", ""}};
    app::FireBaseEventTracking tracking;
    for (const Case& c : cases) {
        tracking.LogEvent(c.in);
        EXPECT_EQ(tracking.Recorded().back(), c.out);
    }
    tracking.LogParameterInt("a b", "p", 1);
    // Only the event name is recorded here, with the same replacement; the parameter leaves no
    // trace.
    EXPECT_EQ(tracking.Recorded().back(), "a_b");
}

TEST(EmptyCommandTest, LogsItsLine) {
    engine::LogCapture log;
    // Built directly, without a binder, so Execute has to manage without injected members.
    app::EmptyCommand command;
    command.Execute();
    EXPECT_TRUE(log.Contains("EmptyCommand Execute"));
}

} // namespace

namespace {

struct WiredView : app::BaseView {};

TEST(BaseViewTest, WiringAWidgetAgainLeavesOnlyTheLastCall) {
    pbtest::HeadlessWorld headless;
    engine::SceneObject* object = headless.world.CreateObject("UICanvasWidgets");
    auto* view = object->AddComponent<WiredView>();
    auto* button = headless.world.CreateObject("Button", object)->AddComponent<engine::Button>();
    auto* toggle = headless.world.CreateObject("Toggle", object)->AddComponent<engine::Toggle>();
    std::vector<std::string> calls;
    // Stands for a handler that was on the button before the view wired it; it has to go as well
    // when the view adds its own.
    engine::Connection fromTemplate =
        button->onClick.Connect([&] { calls.push_back("from the template"); });
    view->AddListenerToButton(button, [&] { calls.push_back("first"); });
    view->AddListenerToButton(button, [&] { calls.push_back("second"); });
    // A missing button is passed over without a message, as the check before the null toggle
    // confirms.
    view->AddListenerToButton(nullptr, [&] { calls.push_back("never"); });
    button->Press();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});

    calls.clear();
    view->AddListenerToToggle(toggle, [&](bool on) { calls.push_back(on ? "1 on" : "1 off"); });
    view->AddListenerToToggle(toggle, [&](bool on) { calls.push_back(on ? "2 on" : "2 off"); });
    toggle->SetIsOn(true);
    // The handler gets the new value, and the first one no longer runs.
    EXPECT_EQ(calls, std::vector<std::string>{"2 on"});
    EXPECT_FALSE(headless.log.Contains("Button - NULL Stack:"));
    // A missing toggle, unlike a missing button, is logged, and the message says "Button" here
    // too.
    view->AddListenerToToggle(nullptr, [](bool) {});
    EXPECT_TRUE(headless.log.Contains("Button - NULL Stack:"));
}

} // namespace
