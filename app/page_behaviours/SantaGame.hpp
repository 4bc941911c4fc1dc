#pragma once
// The gift-catching game of a page: after the introduction ("E_IntroEnd") a start pop-up; then
// presents travel one at a time along paths of way points while the reader swipes the catching
// character between three lanes; the sack's trigger volume (MeshokBehaviour) reports catches.
// The set number of catches wins: the "Final" animations play, and "E_FinalEnd" switches the
// game's object off. The content loader raises `speed` on the page that plays the game big.
#include "app/ar/IGameSpeed.hpp"
#include "app/core/EventDispatcher.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/base/Math.hpp"
#include "engine/base/Signal.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

#include <string>
#include <vector>

namespace app {

class SantaGame : public engine::Component, public IGameSpeed {
  public:
    engine::Ref<engine::Animator> _mouseAnimator;
    engine::Ref<engine::Animator> _sceneAnimator;
    engine::Ref<engine::Animator> _santaAnimator;
    engine::Vec3 _startSwipePos{};
    int _positionIndex = 0;
    bool _isGame = false;
    float _minSwipeDistancePercent = 10;
    int _maxCollectCount = 25;
    int _collectCount = 0;
    std::vector<engine::Ref<engine::SceneObject>> pathContainer; // children are way points
    engine::Ref<engine::SceneObject> enterPopup;
    engine::Ref<engine::Button> startButton;
    std::vector<engine::Ref<engine::SceneObject>> enableObjects;
    int giftCount = 0;
    std::string giftResourcePath;
    engine::Ref<engine::SceneObject> giftCatchVFX;
    float giftCatchVFXTime = 1;
    engine::Ref<engine::SceneObject> giftDownVFX;
    float giftDownVFXTime = 1;
    float downTime = 2;
    float speed = 1;
    engine::Ref<engine::Text> _collectedCountText;
    bool _iSwiped = false;

    float GetSpeed() const override { return speed; }
    void SetSpeed(float value) override { speed = value; }

    void EndTutorial();
    void StartGame();
    void StartMoveGift();
    engine::SceneObject* SpawnGift();
    void OnCollect();
    void MoveLeft();
    void MoveRight();
    void UpdateCountText();
    void SetAnimationObjectsActive(bool isActive);

    void OnIntroEnd();
    void OnFinalEnd();
    void OnMeshokTriggerEnter(const EventRecord& eventData);

    // The present in flight, or null.
    engine::SceneObject* GiftInFlight() const;

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine MoveGift(engine::Ref<engine::SceneObject> gift,
                             engine::Ref<engine::SceneObject> path, float giftSpeed);
    engine::Routine HideGift(engine::Ref<engine::SceneObject> gift,
                             engine::Ref<engine::SceneObject> vfx, float hideTime);
    void StartHide(engine::SceneObject* gift, const engine::Ref<engine::SceneObject>& vfx,
                   float hideTime);
    void ReadSwipe();
    void SetPosition();

    EventKey introEnd_{"E_IntroEnd"};
    EventKey finalEnd_{"E_FinalEnd"};
    EventKey meshokEnter_{"E_MeshokTriggerEnter"};
    bool listening_ = false;
    engine::Connection startClick_;
    engine::RoutineHandle moving_;
    engine::Ref<engine::SceneObject> inFlight_;
    // The routine showing each shared effect, so a later hide restarts it.
    engine::RoutineHandle catchVfxShow_;
    engine::RoutineHandle downVfxShow_;
};

} // namespace app
