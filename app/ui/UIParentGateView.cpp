/*
 * Runs a gate that opens on a long press of one picture. LoadView hands over the closing routine,
 * draws the picture to hold, writes the instruction and deals the pictures out to shuffled
 * holders. The pointer handlers and Update share IsPressed and timer: a press on the drawn picture
 * starts the count, a release clears it, and a full hold raises the success events. Leaving by the
 * close button goes through CloseDelayed instead.
 */
#include "app/ui/UIParentGateView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <array>
#include <string>
#include <utility>

namespace app {
namespace {

using V = UIParentGateView;
using Anim = AnimanionImageRectUIModel;
using AnimType = Anim::AnimationType;
using Action = Anim::ActionType;

// What the pictures are called where no language table has them.
std::string_view EnglishName(V::PictureTypes type) {
    switch (type) {
    case V::PictureTypes::SUN:
        return "sun";
    case V::PictureTypes::STAR:
        return "star";
    case V::PictureTypes::MOON:
        return "moon";
    default:
        return "";
    }
}

} // namespace

// The two end events are not registered as fields, so their defaults, settings and start menu,
// hold unless code assigns others.
void ui::RegisterUIParentGateView() {
    engine::TypeRegistry::Register<V>("UIParentGateView")
        .Field("backgroundImage", &V::backgroundImage)
        .Field("panel", &V::panel)
        .Field("message", &V::message)
        .Field("closeButton", &V::closeButton)
        .Field("sun", &V::sun)
        .Field("star", &V::star)
        .Field("moon", &V::moon)
        .Field("sunHolder", &V::sunHolder)
        .Field("starHolder", &V::starHolder)
        .Field("moonHolder", &V::moonHolder)
        .Field("timer", &V::timer)
        .Field("pressedStar", &V::pressedStar)
        .Field("pressedSun", &V::pressedSun)
        .Field("pressedMoon", &V::pressedMoon)
        .Field("title", &V::title)
        .Field("IsPressed", &V::IsPressed)
        .Method("SunOnPointerDown", &V::SunOnPointerDown)
        .Method("StarOnPointerDown", &V::StarOnPointerDown)
        .Method("MoonOnPointerDown", &V::MoonOnPointerDown)
        .Method("PictureOnPointerUp", &V::PictureOnPointerUp)
        .Method("OnBack", &V::OnBack);
}

const char* V::PictureKey(PictureTypes type) {
    switch (type) {
    case PictureTypes::SUN:
        return "SUN";
    case PictureTypes::STAR:
        return "STAR";
    case PictureTypes::MOON:
        return "MOON";
    default:
        return "NONE";
    }
}

void V::LoadView() {
    if (eventTracking) {
        eventTracking->LogEvent("ParentGate");
    }
    // The closing routine is handed to the inherited closing code at load; the close button's
    // OnBack is inherited too.
    PrepareClosing(CloseDelayed(CloseDelay));
    engine::Random& random = GetWorld().GetRandom();
    // The upper bound is exclusive, as Shuffle's use of Range as an index also requires. The draw
    // is thus 1, 2 or 3 and never NONE; a 2 picks STAR.
    selectedPictureType = static_cast<PictureTypes>(random.Range(1, 4));
    if (engine::Text* text = message.Get()) {
        // The 3 is written into the text, so a change of HoldSeconds has to be made here as well.
        text->SetText("Touch the<size=120> " +
                      LocalizedText(texts, PictureKey(selectedPictureType),
                                    EnglishName(selectedPictureType)) +
                      " </size>for 3 seconds to continue");
    }
    std::array<engine::RectTransform*, 3> holders = {sunHolder.Get(), starHolder.Get(),
                                                     moonHolder.Get()};
    // The holders are shuffled and the pictures keep their order, so picture i lands in whatever
    // holder now stands at i. If Shuffle draws 0 and then 1, sun, star, moon becomes moon, star,
    // sun: the sun picture goes to moonHolder and the moon picture to sunHolder.
    Shuffle(holders);
    const std::array<engine::Button*, 3> pictures = {sun.Get(), star.Get(), moon.Get()};
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i] && holders[i]) {
            pictures[i]->Object().SetParent(&holders[i]->Object(), false);
        }
    }
    // Clears both positions after the new parent is set, so a picture sits at its holder's origin
    // and not at an offset it had before.
    for (engine::Button* picture : {star.Get(), sun.Get(), moon.Get()}) {
        if (picture) {
            if (auto* rect = picture->Object().GetComponent<engine::RectTransform>()) {
                rect->anchoredPosition = {};
            }
            picture->GetTransform().localPosition = {};
        }
    }
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    AnimateOpening();
}

void V::RemoveView() {
    EndClosing();
}

void V::Shuffle(std::span<engine::RectTransform*> holders) {
    engine::Random& random = GetWorld().GetRandom();
    // Each round fixes the last open slot, n - 1, with a choice from the n slots still open,
    // itself included. An empty or single-element span is left as it is.
    for (int n = static_cast<int>(holders.size()); n > 1; --n) {
        const int k = random.Range(0, n);
        std::swap(holders[static_cast<size_t>(k)], holders[static_cast<size_t>(n - 1)]);
    }
}

void V::PictureDown(PictureTypes picture, engine::SceneObject* pressed) {
    SFXManager::PlaySFX("main_button");
    // A wrong picture gets the same sound and pressed image, but does not start the hold.
    if (picture == selectedPictureType) {
        IsPressed = true;
    }
    // Hides the earlier pressed image before the new one is shown, which keeps at most one active.
    ResetPreviewIcons();
    SetActiveIfPresent(title.Get(), false);
    SetActiveIfPresent(pressed, true);
    RequestAnimation(*dispatcher, pressed, AnimType::Scale, 0.1f, engine::Ease::OutSine,
                     Action::Show);
}

void V::SunOnPointerDown() {
    PictureDown(PictureTypes::SUN, pressedSun.Get());
}

void V::StarOnPointerDown() {
    PictureDown(PictureTypes::STAR, pressedStar.Get());
}

void V::MoonOnPointerDown() {
    PictureDown(PictureTypes::MOON, pressedMoon.Get());
}

// Serves all three pictures. Because timer returns to 0, separate holds do not add up: 2 s, a
// release and another 2 s do not open the gate.
void V::PictureOnPointerUp() {
    IsPressed = false;
    timer = 0;
    ResetPreviewIcons();
    SetActiveIfPresent(title.Get(), true);
    RequestAnimation(*dispatcher, title.Get(), AnimType::Scale, 0.1f, engine::Ease::OutSine,
                     Action::Show);
}

// Stops at the first active image. This is enough as long as no more than one is active, so code
// that shows an image must call this first, as PictureDown does.
void V::ResetPreviewIcons() {
    for (engine::SceneObject* pressed : {pressedMoon.Get(), pressedStar.Get(), pressedSun.Get()}) {
        if (pressed && pressed->ActiveSelf()) {
            pressed->SetActive(false);
            return;
        }
    }
}

void V::Update() {
    if (!IsPressed) {
        return;
    }
    // Adds up frame times, so the gate opens on the first frame that reaches the limit: with
    // frames of 0.5 s, on the sixth.
    timer += GetWorld().GetTime().deltaTime;
    if (timer >= HoldSeconds && IsPressed) {
        // The hold is cleared before the events go out, so the next frame cannot raise them again.
        timer = 0;
        IsPressed = false;
        dispatcher->Dispatch(EventGlobal::E_HideParentGateView);
        dispatcher->Dispatch(endEvent);
    }
}

// The animation is requested before the wait, which gives it the delay to play in. The end event
// then precedes the hide event, the reverse of the order in Update.
engine::Routine V::CloseDelayed(double delay) {
    AnimateClosing();
    co_await engine::WaitForSeconds(delay);
    if (endEventFalse != EventGlobal::E_None) {
        dispatcher->Dispatch(endEventFalse);
    }
    dispatcher->Dispatch(EventGlobal::E_HideParentGateView);
}

void V::Animate(Action action) {
    struct Row {
        engine::SceneObject* target;
        AnimType type;
        float duration;
        engine::Ease ease;
    };
    // The direction changes only the slide of title and panel: 0.3 s down to the centre when
    // opening, 0.6 s up when closing. The close button's scale and the background's fade keep type
    // and time and differ by the action alone.
    const bool show = action == Action::Show;
    const AnimType slide = show ? AnimType::DownToCenter : AnimType::UpToCenter;
    const float slideTime = show ? 0.3f : 0.6f;
    // NOTE: the title, the close button, the background and the panel, in that order.
    const Row rows[] = {
        {title.Get(), slide, slideTime, engine::Ease::OutSine},
        {closeButton ? &closeButton->Object() : nullptr, AnimType::Scale, 0.5f,
         engine::Ease::OutBounce},
        {backgroundImage.Get(), AnimType::FadeToCurrent, 0.5f, engine::Ease::OutSine},
        {panel.Get(), slide, slideTime, engine::Ease::OutSine}};
    for (const Row& row : rows) {
        RequestAnimation(*dispatcher, row.target, row.type, row.duration, row.ease, action);
    }
}

void V::AnimateOpening() {
    Animate(Action::Show);
}

void V::AnimateClosing() {
    Animate(Action::Hide);
}

} // namespace app
