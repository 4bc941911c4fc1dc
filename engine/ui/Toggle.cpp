/*
 * Keeps on/off widgets and the groups in which turning one on turns the others off. A toggle is
 * listed in its group while enabled; `group` is the wanted group, `registeredGroup_` the one it
 * has joined. Clicks and setters go through Toggle::Set, which asks the group to turn off the
 * rest, while the group writes their state directly.
 */
#include "engine/ui/Toggle.hpp"

#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/RegisterTypes.hpp"

#include <algorithm>

namespace engine {

void ui::RegisterToggle() {
    TypeRegistry::Register<Toggle>("Toggle")
        .Base<Selectable>()
        .Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group);
    TypeRegistry::Register<ToggleGroup>("ToggleGroup")
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

void Toggle::OnEnable() {
    SetGroup(group.Get());
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    // Leaving the group means a disabled toggle is neither turned off by the others nor counted
    // among them.
    if (registeredGroup_) {
        registeredGroup_->UnregisterToggle(*this);
        registeredGroup_ = nullptr;
    }
}

void Toggle::Start() {
    // NOTE: code that adds a toggle sets its group after OnEnable ran.
    SetGroup(group.Get());
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
    // Leaves the old group before joining the new one, so the toggle is not listed in both.
    if (registeredGroup_ && registeredGroup_ != newGroup) {
        registeredGroup_->UnregisterToggle(*this);
        registeredGroup_ = nullptr;
    }
    // Stored even while inactive, so that OnEnable can join the group later.
    group = Ref<ToggleGroup>(newGroup);
    if (newGroup && IsActiveAndEnabled() && registeredGroup_ != newGroup) {
        newGroup->RegisterToggle(*this);
        registeredGroup_ = newGroup;
        if (isOn) {
            // A toggle that joins while on turns the others off, without calling their listeners.
            newGroup->NotifyToggleOn(*this, false);
        }
    }
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn) {
        return;
    }
    // Null unless the toggle has joined a group, in which case neither group rule applies.
    ToggleGroup* g = registeredGroup_;
    if (!on && g && !g->allowSwitchOff && IsActiveAndEnabled()) {
        // NOTE: the last toggle on in a group that does not allow switching off stays on.
        bool otherOn = false;
        for (Toggle* t : g->Toggles()) {
            otherOn = otherOn || (t != this && t->isOn);
        }
        if (!otherOn) {
            return;
        }
    }
    // Set before the group is told, so listeners of the other toggles already see this one on.
    // With A on, turning B on calls A's listeners with false, then B's own.
    isOn = on;
    if (on && g) {
        g->NotifyToggleOn(*this, notify);
    }
    ShowGraphic();
    if (notify) {
        onValueChanged.Emit(isOn);
    }
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) {
        g->SetEnabled(isOn);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!isOn);
    }
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) {
        toggles_.push_back(&toggle);
    }
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase(toggles_, &toggle);
}

bool ToggleGroup::AnyTogglesOn() const {
    // Counts registered toggles only, in the order they joined.
    return FirstActiveToggle() != nullptr;
}

Toggle* ToggleGroup::FirstActiveToggle() const {
    for (Toggle* t : toggles_) {
        if (t->isOn) {
            return t;
        }
    }
    return nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    TurnOffAllBut(&toggle, notify);
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    TurnOffAllBut(nullptr, notify);
}

// Passing null for `keep` turns all members off. Writing `isOn` directly bypasses the check in
// Toggle::Set, so this works even when switching off is not allowed.
void ToggleGroup::TurnOffAllBut(const Toggle* keep, bool notify) {
    // NOTE: a listener may turn toggles on or leave the group; walk a snapshot, skip leavers.
    std::vector<Toggle*> snapshot = toggles_;
    for (Toggle* t : snapshot) {
        // Membership is looked up by address before `t` is dereferenced, because a toggle that
        // left during a listener call may no longer exist.
        bool member = std::find(toggles_.begin(), toggles_.end(), t) != toggles_.end();
        if (t != keep && member && t->isOn) {
            t->isOn = false;
            t->ShowGraphic();
            if (notify) {
                t->onValueChanged.Emit(false);
            }
        }
    }
}

} // namespace engine
