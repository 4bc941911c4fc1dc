/*
 * Plays a list of animations one tap at a time and reads that list from JSON. The codec turns a
 * JSON entry into a producer of AnimData. At run time the intro event sets _isGame, Update then
 * looks for taps, and OnTap picks the next entry, fires its trigger and starts PlayVFX if the
 * entry has an effect.
 */
#include "app/page_behaviours/TapAnimation.hpp"

#include "app/core/MainContextView.hpp"
#include "app/page_behaviours/PrimaryPointer.hpp"
#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/EventSystem.hpp"

#include <nlohmann/json.hpp>

namespace engine {

// {"TriggerName": "Jump", "VFX": {"ref": "Sparkles"}, "VFXTime": 1}; VFX and VFXTime optional.
template <> struct FieldCodec<app::AnimData, void> {
    // Works in two stages: the JSON is checked and decoded here, and the returned producer builds
    // an AnimData for the instance it is given. Errors carry the name of the field that failed.
    static Result<Producer<app::AnimData>> Decode(const nlohmann::json& j, DecodeContext& ctx) {
        if (!j.is_object() || !j.contains("TriggerName")) {
            return TypeError("{\"TriggerName\": name, \"VFX\": ref, \"VFXTime\": seconds}", j);
        }
        auto trigger = FieldCodec<std::string>::Decode(j["TriggerName"], ctx);
        if (!trigger) {
            return Error{"TriggerName: " + trigger.ErrorText()};
        }
        // Stands in when the entry has no "VFX": an empty reference, which makes OnTap skip the
        // effect.
        Producer<Ref<SceneObject>> vfx = [](const InstanceContext&) { return Ref<SceneObject>{}; };
        if (j.contains("VFX")) {
            auto read = FieldCodec<Ref<SceneObject>>::Decode(j["VFX"], ctx);
            if (!read) {
                return Error{"VFX: " + read.ErrorText()};
            }
            vfx = std::move(read.Value());
        }
        Producer<float> time = [](const InstanceContext&) { return 1.0f; };
        if (j.contains("VFXTime")) {
            auto read = FieldCodec<float>::Decode(j["VFXTime"], ctx);
            if (!read) {
                return Error{"VFXTime: " + read.ErrorText()};
            }
            time = std::move(read.Value());
        }
        return Producer<app::AnimData>{[trigger = std::move(trigger.Value()), vfx = std::move(vfx),
                                        time = std::move(time)](const InstanceContext& inst) {
            // The values are matched by position, so their order must follow the order of the
            // members in AnimData.
            return app::AnimData{vfx(inst), time(inst), trigger(inst)};
        }};
    }
};

} // namespace engine

namespace app {

void page_behaviours::RegisterTapAnimation() {
    engine::TypeRegistry::Register<TapAnimation>("TapAnimation")
        .Field("_mainAnimator", &TapAnimation::_mainAnimator)
        .Field("_data", &TapAnimation::_data)
        .Method("OnEndIntro", &TapAnimation::OnEndIntro)
        .Method("OnTap", &TapAnimation::OnTap);
}

void TapAnimation::Start() {
    MainContextView::AddListenerStrangeEvent<&TapAnimation::OnEndIntro>(endIntro_, this);
    listening_ = true;
}

void TapAnimation::OnDestroy() {
    if (listening_) {
        MainContextView::RemoveListenerStrangeEvent<&TapAnimation::OnEndIntro>(endIntro_, this);
    }
}

void TapAnimation::OnEndIntro() {
    _isGame = true;
}

void TapAnimation::Update() {
    if (!_isGame) {
        return;
    }
    engine::World& world = GetWorld();
    if (!PrimaryPointer(world.GetService<engine::Input>()).down) {
        return;
    }
    // While a UI object is selected the tap is left to the UI, so that pressing a button does not
    // also set off the character.
    if (world.GetService<engine::EventSystem>().CurrentSelectedObject()) {
        return;
    }
    OnTap();
}

// Does not look at _isGame, so a call by its registered name works before the intro has ended too.
// A refused tap returns before _index changes, so no entry is lost while an animation is playing.
void TapAnimation::OnTap() {
    engine::Animator* animator = _mainAnimator.Get();
    if (_data.empty() || !animator || !animator->GetCurrentAnimatorStateInfo(0).IsName("Idle")) {
        return;
    }
    // _index starts at -1, so the first tap plays entry 0; with three entries the order is 0, 1,
    // 2, 0.
    _index += 1;
    if (_index >= static_cast<int>(_data.size())) {
        _index = 0;
    }
    const AnimData& entry = _data[static_cast<size_t>(_index)];
    animator->SetTrigger(entry.TriggerName);
    if (entry.VFX) {
        engine::StartRoutine(*this, PlayVFX(entry.VFX, entry.VFXTime));
    }
}

// Takes the reference by value because the routine outlives the call, and resolves it again after
// the wait in case the effect has been destroyed meanwhile.
engine::Routine TapAnimation::PlayVFX(engine::Ref<engine::SceneObject> vfx, float time) {
    if (engine::SceneObject* shown = vfx.Get()) {
        shown->SetActive(true);
    }
    co_await engine::WaitForSeconds(time);
    if (engine::SceneObject* shown = vfx.Get()) {
        shown->SetActive(false);
    }
}

} // namespace app
