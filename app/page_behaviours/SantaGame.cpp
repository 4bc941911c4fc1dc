/*
 * Runs a catching game as a chain of presents. StartGame resets the score and calls StartMoveGift,
 * which spawns a present and starts the MoveGift routine for it. The chain goes on from one of two
 * ends: MoveGift reaches the last way point, or OnMeshokTriggerEnter stops that routine and counts
 * a catch. Both hide the present through StartHide; OnCollect starts no further present once the
 * target is reached. _isGame gates catches and swipes, and moving_ holds the routine that a catch
 * has to stop.
 */
#include "app/page_behaviours/SantaGame.hpp"

#include "app/core/Log.hpp"
#include "app/core/MainContextView.hpp"
#include "app/page_behaviours/PrimaryPointer.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/base/Random.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/tween/Tweens.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

namespace app {
namespace {

constexpr float SpinStep = 500; // degrees per axis

// A reference that resolves to null is skipped, so optional objects need no check at the call.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) {
        o->SetActive(active);
    }
}

} // namespace

// The strings are the names by which templates fill the fields and reach the two methods, so they
// must stay in step with the templates. Running state such as _collectCount and _positionIndex is
// left out; StartGame sets it.
void page_behaviours::RegisterSantaGame() {
    engine::TypeRegistry::Register<SantaGame>("SantaGame")
        .Field("_mouseAnimator", &SantaGame::_mouseAnimator)
        .Field("_sceneAnimator", &SantaGame::_sceneAnimator)
        .Field("_santaAnimator", &SantaGame::_santaAnimator)
        .Field("_minSwipeDistancePercent", &SantaGame::_minSwipeDistancePercent)
        .Field("_maxCollectCount", &SantaGame::_maxCollectCount)
        .Field("pathContainer", &SantaGame::pathContainer)
        .Field("enterPopup", &SantaGame::enterPopup)
        .Field("startButton", &SantaGame::startButton)
        .Field("enableObjects", &SantaGame::enableObjects)
        .Field("giftCount", &SantaGame::giftCount)
        .Field("giftResourcePath", &SantaGame::giftResourcePath)
        .Field("giftCatchVFX", &SantaGame::giftCatchVFX)
        .Field("giftCatchVFXTime", &SantaGame::giftCatchVFXTime)
        .Field("giftDownVFX", &SantaGame::giftDownVFX)
        .Field("giftDownVFXTime", &SantaGame::giftDownVFXTime)
        .Field("downTime", &SantaGame::downTime)
        .Field("speed", &SantaGame::speed)
        .Field("_collectedCountText", &SantaGame::_collectedCountText)
        .Method("EndTutorial", &SantaGame::EndTutorial)
        .Method("StartGame", &SantaGame::StartGame);
}

void SantaGame::Start() {
    MainContextView::AddListenerStrangeEvent<&SantaGame::OnIntroEnd>(introEnd_, this);
    MainContextView::AddListenerStrangeEvent<&SantaGame::OnFinalEnd>(finalEnd_, this);
    MainContextView::AddListenerStrangeEvent<&SantaGame::OnMeshokTriggerEnter>(meshokEnter_, this);
    // Tells OnDestroy that the listeners were really added; for an object destroyed before Start
    // ran there is nothing to remove.
    listening_ = true;
    if (engine::Text* score = _collectedCountText.Get()) {
        score->Object().SetActive(false);
    }
    if (engine::Button* button = startButton.Get()) {
        startClick_ = button->onClick.Connect<&SantaGame::EndTutorial>(this);
    }
    SetAnimationObjectsActive(true);
    SetActive(enterPopup, false);
    UpdateCountText();
}

void SantaGame::OnDestroy() {
    if (!listening_) {
        return;
    }
    MainContextView::RemoveListenerStrangeEvent<&SantaGame::OnIntroEnd>(introEnd_, this);
    MainContextView::RemoveListenerStrangeEvent<&SantaGame::OnFinalEnd>(finalEnd_, this);
    MainContextView::RemoveListenerStrangeEvent<&SantaGame::OnMeshokTriggerEnter>(meshokEnter_,
                                                                                  this);
}

void SantaGame::OnIntroEnd() {
    SetActive(enterPopup, true);
}

void SantaGame::OnFinalEnd() {
    Object().SetActive(false);
}

void SantaGame::SetAnimationObjectsActive(bool isActive) {
    for (const engine::Ref<engine::SceneObject>& o : enableObjects) {
        SetActive(o, isActive);
    }
}

void SantaGame::EndTutorial() {
    SetAnimationObjectsActive(true);
    SetActive(enterPopup, false);
    StartGame();
}

void SantaGame::StartGame() {
    _collectCount = 0;
    _isGame = true;
    _positionIndex = 0;
    if (engine::Text* score = _collectedCountText.Get()) {
        score->Object().SetActive(true);
    }
    UpdateCountText();
    StartMoveGift();
}

void SantaGame::UpdateCountText() {
    engine::Text* score = _collectedCountText.Get();
    if (!score) {
        return;
    }
    // An int takes at most 11 characters, so the limit of 15 leaves room for the slash and the
    // second number fits in the rest. With 3 caught of 25 the text becomes "3/25".
    char buf[32];
    char* end = std::to_chars(buf, buf + 15, _collectCount).ptr;
    *end++ = '/';
    end = std::to_chars(end, buf + sizeof buf, _maxCollectCount).ptr;
    score->text.assign(buf, end);
}

// Picks one of the numbered templates: a giftCount of 3 gives giftResourcePath followed by 1, 2 or
// 3. The lower limit of 1 on the count keeps the distribution's range valid, as its upper bound
// may not be below its lower one. A template that fails to load is logged and gives null.
engine::SceneObject* SantaGame::SpawnGift() {
    engine::World& world = GetWorld();
    const int n =
        std::uniform_int_distribution<int>(1, std::max(giftCount, 1))(world.GetRandom().Engine());
    const std::string path = giftResourcePath + std::to_string(n);
    auto loaded = world.GetService<engine::Assets>().LoadTemplate(path);
    if (!loaded.Ok() || !loaded.Value()) {
        Log::Error(path + " Resource is null");
        return nullptr;
    }
    return engine::Instantiate(world, *loaded.Value(), &Object());
}

// Spawns the next present, sets it spinning and starts its flight. After a failed spawn inFlight_
// is null and no routine is started.
void SantaGame::StartMoveGift() {
    engine::SceneObject* gift = SpawnGift();
    inFlight_ = gift;
    if (!gift) {
        return;
    }
    engine::World& world = GetWorld();
    auto& random = world.GetRandom().Engine();
    engine::SceneObject* path = nullptr;
    // For an empty container the upper bound would be -1, which the distribution does not allow.
    if (!pathContainer.empty()) {
        const int k = std::uniform_int_distribution<int>(0, static_cast<int>(pathContainer.size()) -
                                                                1)(random);
        path = pathContainer[static_cast<size_t>(k)].Get();
    }
    // Each axis draws -1, 0 or 1 on its own, so a draw of 1, 0, -1 spins by (500, 0, -500). One
    // draw in 27 is zero on all three axes; it is replaced by a turn about y so that the present
    // does not fly without spinning.
    engine::Vec3 spin;
    std::uniform_int_distribution<int> turn(-1, 1);
    spin.x = static_cast<float>(turn(random)) * SpinStep;
    spin.y = static_cast<float>(turn(random)) * SpinStep;
    spin.z = static_cast<float>(turn(random)) * SpinStep;
    if (spin == engine::Vec3{}) {
        spin.y = SpinStep;
    }
    // NOTE: a transform tween is made on one of the object's components; a present has at least
    // its collider.
    if (!gift->Components().empty()) {
        // downTime affects the spin alone; how long the flight lasts follows from speed and the
        // length of the path.
        world.GetService<engine::Tweens>().Rotate(*gift->Components().front(), spin, downTime * 2,
                                                  engine::RotateMode::FastBeyond360);
    }
    // speed is passed by value, so a SetSpeed call during a flight takes effect with the next
    // present.
    moving_ = engine::StartRoutine(*this, MoveGift(gift, path, speed));
}

// Moves the present from child to child of the path, then treats it as missed. The references are
// taken by value because the routine goes on after its caller has returned, and they give null
// once their object is gone.
engine::Routine SantaGame::MoveGift(engine::Ref<engine::SceneObject> gift,
                                    engine::Ref<engine::SceneObject> path, float giftSpeed) {
    engine::SceneObject* points = path.Get();
    if (!points || points->ChildCount() < 2) {
        co_return;
    }
    for (int i = 0; i < points->ChildCount(); ++i) {
        engine::SceneObject* present = gift.Get();
        engine::SceneObject* from = points->Child(i);
        if (!present || !from) {
            co_return;
        }
        present->GetTransform().SetPosition(from->GetTransform().Position());
        // The last point has no successor; the present has just been placed on it.
        if (i + 1 >= points->ChildCount()) {
            break;
        }
        engine::SceneObject* to = points->Child(i + 1);
        // Seconds for this stretch: 6 units at speed 2 take 3 seconds, so the present keeps one
        // pace over stretches of different length.
        const float segment =
            engine::Vec3::Distance(from->GetTransform().Position(), to->GetTransform().Position()) /
            giftSpeed;
        // Written as a negation so that NaN, from two coinciding points at speed 0, is skipped as
        // well as zero and negative times. The present then jumps to the next point without
        // waiting a frame.
        if (!(segment > 0)) {
            continue;
        }
        float elapsed = 0;
        while (elapsed < segment) {
            // Time is added before the move, so the present leaves the point in the first frame.
            // The last step may overshoot, for example 0.52 of 0.5 seconds; Clamp01 then holds the
            // present at the end point, and the surplus is not carried into the next stretch.
            elapsed += GetWorld().GetTime().deltaTime;
            // Looked up again in every frame, because the present or a way point may have been
            // destroyed while the routine was suspended.
            present = gift.Get();
            from = points->Child(i);
            to = points->Child(i + 1);
            if (!present || !from || !to) {
                co_return;
            }
            present->GetTransform().SetPosition(
                engine::Vec3::Lerp(from->GetTransform().Position(), to->GetTransform().Position(),
                                   engine::Clamp01(elapsed / segment)));
            co_await engine::NextFrame();
        }
    }
    engine::SceneObject* present = gift.Get();
    if (!present) {
        co_return;
    }
    engine::SceneObject* last = points->Child(points->ChildCount() - 1);
    present->GetTransform().SetPosition(last->GetTransform().Position());
    // Reaching this point means a miss: the present goes with the down effect and the score stays
    // as it is. StartMoveGift comes last because it overwrites moving_ with the next present's
    // routine.
    StartHide(present, giftDownVFX, giftDownVFXTime);
    StartMoveGift();
}

void SantaGame::OnMeshokTriggerEnter(const EventRecord& eventData) {
    // NOTE: only presents of a game being played count; before the start and after the win a
    // collider touching the sack would spawn presents or win again.
    engine::Collider* collider = eventData.data.Get<engine::Collider>();
    if (!_isGame || !collider) {
        return;
    }
    // Must come before OnCollect, which puts the next present's routine into moving_. Left
    // running, the old routine could go on beside the new one; after the winning catch, stopping
    // it also ends the chain of presents.
    engine::StopRoutine(GetWorld(), moving_);
    StartHide(&collider->Object(), giftCatchVFX, giftCatchVFXTime);
    OnCollect();
}

// Starts HideGift and remembers its routine per effect, since successive presents share the same
// effect object. If a second catch comes 0.4 seconds into a showing of 1 second, the first routine
// would switch the effect off 0.6 seconds into the second showing, so it is stopped. Without an
// effect there is nothing to share and the handles are left alone.
void SantaGame::StartHide(engine::SceneObject* gift, const engine::Ref<engine::SceneObject>& vfx,
                          float hideTime) {
    engine::RoutineHandle& shown = vfx == giftCatchVFX ? catchVfxShow_ : downVfxShow_;
    if (vfx) {
        engine::StopRoutine(GetWorld(), shown);
    }
    const engine::RoutineHandle started =
        engine::StartRoutine(*this, HideGift(gift, vfx, hideTime));
    if (vfx) {
        shown = started;
    }
}

engine::Routine SantaGame::HideGift(engine::Ref<engine::SceneObject> gift,
                                    engine::Ref<engine::SceneObject> vfx, float hideTime) {
    engine::SceneObject* present = gift.Get();
    if (!present) {
        co_return;
    }
    // Read before the present is destroyed, because the effect has to appear where the present
    // was.
    const engine::Vec3 at = present->GetTransform().Position();
    GetWorld().Destroy(present);
    engine::SceneObject* effect = vfx.Get();
    if (!effect) {
        co_return;
    }
    // NOTE: off and on again, so an effect still showing for an earlier present starts over.
    effect->SetActive(false);
    effect->SetActive(true);
    effect->GetTransform().SetPosition(at);
    present->SetActive(false);
    co_await engine::WaitForSeconds(hideTime);
    // Goes through the reference again, as the effect may have been destroyed during the wait.
    SetActive(vfx, false);
}

// Counts a catch and decides whether play goes on. With a maximum of 25, catches 1 to 24 start
// another present and play "Jump"; the 25th fails the comparison and wins.
void SantaGame::OnCollect() {
    _collectCount += 1;
    UpdateCountText();
    if (_collectCount < _maxCollectCount) {
        StartMoveGift();
        if (engine::Animator* mouse = _mouseAnimator.Get()) {
            mouse->SetTrigger("Jump");
        }
        return;
    }
    // From here on Update reads no swipes and further trigger events are ignored.
    _isGame = false;
    for (const engine::Ref<engine::Animator>* a :
         {&_mouseAnimator, &_sceneAnimator, &_santaAnimator}) {
        if (engine::Animator* animator = a->Get()) {
            animator->SetTrigger("Final");
        }
    }
}

// inFlight_ is not cleared when a present is hidden, and after the winning catch no new one
// replaces it. The check for a pending destroy keeps such a present from being reported as flying.
engine::SceneObject* SantaGame::GiftInFlight() const {
    engine::SceneObject* gift = inFlight_.Get();
    return gift && !gift->MarkedForDestroy() ? gift : nullptr;
}

void SantaGame::Update() {
    if (_isGame) {
        ReadSwipe();
    }
}

// Allows one lane change per press. The frame of the press just stores the start point; later
// frames measure from there until the distance is reached, after which _iSwiped blocks further
// moves until the next press.
void SantaGame::ReadSwipe() {
    engine::World& world = GetWorld();
    const PointerSample pointer = PrimaryPointer(world.GetService<engine::Input>());
    if (pointer.down) {
        _startSwipePos = {pointer.position.x, pointer.position.y, 0};
        _iSwiped = false;
        return;
    }
    if (!pointer.held || _iSwiped) {
        return;
    }
    const int width = world.GetService<engine::Screen>().Width();
    if (width <= 0) {
        return;
    }
    // Distance in percent of the screen width, so the threshold suits different resolutions; it is
    // positive for a swipe to the left. On a width of 1000, moving from x 600 to 480 gives 12,
    // which passes the default threshold of 10 and calls MoveLeft.
    const float d = (_startSwipePos.x - pointer.position.x) / static_cast<float>(width) * 100;
    if (std::abs(d) < _minSwipeDistancePercent) {
        return;
    }
    _iSwiped = true;
    if (d > 0) {
        MoveLeft();
    } else {
        MoveRight();
    }
}

void SantaGame::SetPosition() {
    if (engine::Animator* mouse = _mouseAnimator.Get()) {
        mouse->SetInteger("Position", _positionIndex);
    }
}

// Lanes are -1, 0 and 1 from left to right. The test lets 1 become 0 and 0 become -1 and stops at
// -1; MoveRight mirrors it. The animator hears of the lane just when it changes.
void SantaGame::MoveLeft() {
    if (_positionIndex >= 0) {
        _positionIndex -= 1;
        SetPosition();
    }
}

void SantaGame::MoveRight() {
    if (_positionIndex <= 0) {
        _positionIndex += 1;
        SetPosition();
    }
}

} // namespace app
