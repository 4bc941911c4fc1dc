#pragma once
// An on/off switch. A click flips it; value changes call the listeners with the new value.
// In a group, turning one on turns the others off, and unless the group allows it the last
// one on cannot be turned off.
#include "engine/base/Signal.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
  public:
    bool isOn = false;
    // Shown while on (the check mark).
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    Signal<bool> onValueChanged;

    bool IsOn() const { return isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void SetGroup(ToggleGroup* newGroup);

    void OnPointerClick(const PointerEventData& e) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    ToggleGroup* registeredGroup_ = nullptr;
};

class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    Toggle* FirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    // Turns every other toggle off (called when `toggle` turns on).
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    const std::vector<Toggle*>& Toggles() const { return toggles_; }

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);

  private:
    void TurnOffAllBut(const Toggle* keep, bool notify);
    std::vector<Toggle*> toggles_;
};

} // namespace engine
