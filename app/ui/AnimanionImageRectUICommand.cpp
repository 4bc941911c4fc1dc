/*
 * Animates one UI element into or out of view as a request model carried by the event asks.
 * Execute copies the request, PreProcessAnimator runs its hook and switches its animator, and
 * Animate finds the row of Forms for the type and action. Animate then ends older tweens, writes
 * the row's start values and starts its tweens, which run on after Execute has returned. The step
 * flagged Completion calls PostProcessAnimator, which runs the closing hook and settles the
 * animator.
 */
#include "app/ui/AnimanionImageRectUICommand.hpp"

#include "app/core/CommandBinder.hpp"
#include "app/core/Log.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/scene/World.hpp"
#include "engine/tween/Tweens.hpp"

#include <array>

namespace app {
namespace {

using Model = AnimanionImageRectUIModel;
using Type = Model::AnimationType;
using Action = Model::ActionType;

// A length the forms measure in: W the root's width, SW and H the screen's width and height,
// h the element's own height.
enum class Unit : uint8_t { One, W, SW, H, h };

// A place written as factor times unit on each axis, so that one constant fits different screen
// and element sizes: -1 with W is one root width to the left, or -800 for a root 800 wide.
struct Position {
    float kx = 0;
    Unit ux = Unit::One;
    float ky = 0;
    Unit uy = Unit::One;
};

// Start values, written in one go before the tweens begin. R is the request's rectTransform and G
// its image; a to d are the four numbers in SetStep::v.
enum class Set : uint8_t {
    None,
    Scale,          // local scale to (a, b, c)
    ScaleBy5,       // local scale multiplied by 5
    Alpha,          // G alpha to a, colour kept
    Colour,         // G colour to (a, b, c, d)
    Position,       // R position
    Rotation,       // R rotation to (0, 0, a)
    TurnZ,          // R turned by a degrees about its own z axis
    RememberColour, // keep G's colour for the colour tween
};

// What a tween drives, with the same letters as in Set. Remembered needs a RememberColour step in
// the same row, as the kept colour lasts for one request.
enum class Go : uint8_t {
    None,
    Position,     // R position to `to`
    Scale,        // R uniform scale to a
    RotateFast,   // R rotation to (0, 0, a), fast beyond 360
    Colour,       // G colour to (a, b, c, d)
    Remembered,   // G colour to the remembered colour
    CurrentClear, // G colour to its current colour with alpha 0
    Alpha,        // G alpha to a
    Shake,        // R rotation shake
};

enum Flags : uint8_t {
    NoDelay = 1,     // the request's delay is ignored
    Overshoot1 = 2,  // the ease with amplitude (overshoot) 1 and period 0
    Backwards = 4,   // started playing backwards
    IfGraphic = 8,   // only when the element has a graphic
    Completion = 16, // carries the completion step
};

struct SetStep {
    Set op = Set::None;
    std::array<float, 4> v{};
    Position at{};
    uint8_t flags = 0;
};

struct TweenStep {
    Go op = Go::None;
    std::array<float, 4> v{};
    Position to{};
    uint8_t flags = 0;
};

enum Kill : uint8_t { KillR = 1, KillG = 2 };

// One animation as data: which older tweens to end, up to two start values applied in order, and
// up to two tweens that run side by side. Slots left out of a row keep the operation None and are
// skipped. In each row exactly one tween carries Completion, so the completion step runs at most
// once per request; a new row must keep to that.
struct Form {
    Type type;
    Action action;
    uint8_t kill;
    std::array<SetStep, 2> set;
    std::array<TweenStep, 2> tweens;
};

constexpr Position Origin{};
constexpr Position LeftOut{-1, Unit::W, 0, Unit::One};
constexpr Position RightOut{1, Unit::W, 0, Unit::One};
constexpr Position ScreenLeftOut{-1, Unit::SW, 0, Unit::One};
constexpr Position Down3H{0, Unit::One, -3, Unit::H};
constexpr Position Up3H{0, Unit::One, 3, Unit::H};
constexpr Position Down2000{0, Unit::One, -2000, Unit::One};
constexpr Position DownOwnHeight{0, Unit::One, -1, Unit::h};
constexpr Position UpOwnHeight{0, Unit::One, 1, Unit::h};

// This step already carries Completion, so it fits rows with a single tween. RollingLeftToCenter
// spells out its move without the flag because its rotation completes the request.
constexpr TweenStep ToOrigin{Go::Position, {}, Origin, Completion};
constexpr TweenStep ShakeStep{Go::Shake, {}, {}, NoDelay | Completion};

// One row per animation form, show forms first.
constexpr Form Forms[] = {
    {Type::Scale,
     Action::Show,
     KillR,
     {{{Set::Scale, {0, 0, 0}}}},
     {{{Go::Scale, {1}, {}, Completion}}}},
    {Type::BottomToTop, Action::Show, KillR, {}, {{ToOrigin}}},
    {Type::TopToBottom, Action::Show, KillR, {}, {{ToOrigin}}},
    {Type::Fade,
     Action::Show,
     KillG,
     {{{Set::Alpha, {0}}}},
     {{{Go::Colour, {1, 1, 1, 1}, {}, Completion}}}},
    {Type::LeftToCenter, Action::Show, KillR, {{{Set::Position, {}, LeftOut}}}, {{ToOrigin}}},
    {Type::DownToCenter, Action::Show, KillR, {{{Set::Position, {}, Down3H}}}, {{ToOrigin}}},
    {Type::UpToCenter, Action::Show, KillR, {{{Set::Position, {}, Up3H}}}, {{ToOrigin}}},
    {Type::Rolling,
     Action::Show,
     KillR | KillG,
     {{{Set::Colour, {1, 1, 1, 0}, {}, IfGraphic}, {Set::Rotation, {1000}}}},
     {{{Go::Alpha, {1}, {}, IfGraphic}, {Go::RotateFast, {0}, {}, Completion}}}},
    {Type::FadeScale,
     Action::Show,
     KillR | KillG,
     {{{Set::Colour, {1, 1, 1, 0}}, {Set::ScaleBy5}}},
     {{{Go::Alpha, {1}}, {Go::Scale, {1}, {}, Completion}}}},
    {Type::RollingLeftToCenter,
     Action::Show,
     KillR,
     {{{Set::TurnZ, {1000}}, {Set::Position, {}, ScreenLeftOut}}},
     {{{Go::Position, {}, Origin}, {Go::RotateFast, {0}, {}, Completion}}}},
    {Type::Shake, Action::Show, KillR, {}, {{ShakeStep}}},
    {Type::BottomToCenter,
     Action::Show,
     KillR,
     {{{Set::Position, {}, Down2000}}},
     {{{Go::Position, {}, Origin, Overshoot1 | Completion}}}},
    {Type::RightToCenter,
     Action::Show,
     KillR,
     {{{Set::Position, {}, RightOut}}},
     {{{Go::Position, {}, Origin, Overshoot1 | Completion}}}},
    {Type::FadeToCurrent,
     Action::Show,
     KillG,
     {{{Set::RememberColour}, {Set::Alpha, {0}}}},
     {{{Go::Remembered, {}, {}, Completion}}}},

    {Type::Scale,
     Action::Hide,
     KillR,
     {{{Set::Scale, {1, 1, 0}}}},
     {{{Go::Scale, {0}, {}, Completion}}}},
    {Type::BottomToTop,
     Action::Hide,
     KillR,
     {},
     {{{Go::Position, {}, DownOwnHeight, NoDelay | Completion}}}},
    {Type::TopToBottom,
     Action::Hide,
     KillR,
     {},
     {{{Go::Position, {}, UpOwnHeight, NoDelay | Completion}}}},
    {Type::Fade, Action::Hide, KillG, {{{Set::Alpha, {1}}}}, {{{Go::Alpha, {0}, {}, Completion}}}},
    {Type::LeftToCenter, Action::Hide, KillR, {}, {{{Go::Position, {}, LeftOut, Completion}}}},
    {Type::DownToCenter, Action::Hide, KillR, {}, {{{Go::Position, {}, Down3H, Completion}}}},
    {Type::UpToCenter, Action::Hide, KillR, {}, {{{Go::Position, {}, Up3H, Completion}}}},
    {Type::Rolling,
     Action::Hide,
     KillR | KillG,
     {{{Set::Colour, {1, 1, 1, 1}, {}, IfGraphic}, {Set::Rotation, {0}}}},
     {{{Go::Alpha, {0}, {}, IfGraphic}, {Go::RotateFast, {360}, {}, Completion}}}},
    {Type::FadeScale,
     Action::Hide,
     KillR | KillG,
     {{{Set::Colour, {1, 1, 1, 0}}, {Set::ScaleBy5}}},
     {{{Go::Alpha, {1}, {}, Backwards}, {Go::Scale, {1}, {}, Backwards | Completion}}}},
    {Type::RollingLeftToCenter,
     Action::Hide,
     KillR,
     {{{Set::TurnZ, {1000}}, {Set::Position, {}, ScreenLeftOut}}},
     {{{Go::Position, {}, Origin, Backwards}, {Go::RotateFast, {0}, {}, Backwards | Completion}}}},
    {Type::Shake, Action::Hide, KillR, {}, {{ShakeStep}}},
    {Type::BottomToCenter,
     Action::Hide,
     KillR,
     {},
     {{{Go::Position, {}, Down2000, Overshoot1 | Completion}}}},
    {Type::RightToCenter,
     Action::Hide,
     KillR,
     {},
     {{{Go::Position, {}, RightOut, Overshoot1 | Completion}}}},
    {Type::FadeToCurrent, Action::Hide, KillG, {}, {{{Go::CurrentClear, {}, {}, Completion}}}},
};

// Gives the first row that matches both type and action, or null when the pair has none; a second
// row for the same pair would not be reached.
const Form* FindForm(Type type, Action action) {
    for (const Form& f : Forms) {
        if (f.type == type && f.action == action) {
            return &f;
        }
    }
    return nullptr;
}

// The lengths of one request, taken when its tweens are set up.
struct Lengths {
    // The root's width and the element's height stay 0 when their object is missing, and positions
    // measured in them then fall on the origin.
    float w = 0, sw = 0, screenH = 0, h = 0;
    float Of(Unit u) const {
        switch (u) {
        case Unit::One:
            return 1;
        case Unit::W:
            return w;
        case Unit::SW:
            return sw;
        case Unit::H:
            return screenH;
        case Unit::h:
            return h;
        }
        return 1;
    }
    // DownOwnHeight for an element 120 high gives (0 * 1, -1 * 120), that is (0, -120).
    engine::Vec2 At(const Position& p) const { return {p.kx * Of(p.ux), p.ky * Of(p.uy)}; }
};

// Tells which target a step writes: true for the graphic, false for the rectTransform. Animate
// skips a step by this answer when its target is missing, so a new operation on the graphic must
// be listed here or it could run with a null graphic.
bool NeedsGraphic(Set op) {
    return op == Set::Alpha || op == Set::Colour || op == Set::RememberColour;
}
bool NeedsGraphic(Go op) {
    return op == Go::Colour || op == Go::Remembered || op == Go::CurrentClear || op == Go::Alpha;
}

} // namespace

void ui::RegisterAnimanionImageRectUICommand() {
    CommandRegistry::Register<AnimanionImageRectUICommand>("AnimanionImageRectUICommand");
}

std::string AnimanionImageRectUICommand::getParentName(const engine::Transform* child,
                                                       const std::string& names) {
    if (!child) {
        return names;
    }
    std::string p = child->Object().Name();
    if (!names.empty()) {
        p += "\\" + names;
    }
    return getParentName(child->Parent(), p) + p;
}

std::string AnimanionImageRectUICommand::getParentName(const engine::RectTransform* child,
                                                       const std::string& names) {
    return child ? getParentName(&child->GetTransform(), names) : names;
}

void AnimanionImageRectUICommand::Execute() {
    Log::Write("AnimanionImageRectUICommand  Execute");
    const Model* request = eventData.data.Get<Model>();
    if (!request) {
        data = nullptr;
        Log::Error("AnimanionImageRectUIModel == NULL");
        Fail();
        return;
    }
    // The tweens finish after Execute returns, so their callback needs a copy that does not depend
    // on the event.
    data = std::make_shared<Model>(*request);
    engine::RectTransform* rect = data->rectTransform.Get();
    if (rect) {
        Log::Write("AnimanionImageRectUICommand -" + getParentName(rect, "") + "- Start DOtween");
    }
    PreProcessAnimator();
    Animate();
    if (rect) {
        Log::Write("AnimanionImageRectUICommand " + rect->Object().Name() + " End");
    }
}

void AnimanionImageRectUICommand::PreProcessAnimator() {
    if (data->PreProcessAnimator) {
        data->PreProcessAnimator();
    }
    engine::Animator* animator = data->animator.Get();
    if (!animator) {
        return;
    }
    // The two states ending in After are undone by PostProcessAnimator: DisableAndReenableAfter
    // switches off here and on again there. PreEnable and PreDisable stay as set, and PostEnable
    // does nothing until the end.
    switch (data->animState) {
    case Model::AnimatorState::PreEnable:
    case Model::AnimatorState::EnableAndRedisableAfter:
        animator->SetEnabled(true);
        break;
    case Model::AnimatorState::PreDisable:
    case Model::AnimatorState::DisableAndReenableAfter:
        animator->SetEnabled(false);
        break;
    default:
        break;
    }
}

// Takes what it needs from the request, since it is called from a tween's callback, when the
// command may have moved on. Without an element it only logs, and neither the hook nor the
// animator is touched.
void AnimanionImageRectUICommand::PostProcessAnimator(const std::shared_ptr<Model>& request) {
    engine::RectTransform* rect = request ? request->rectTransform.Get() : nullptr;
    if (!rect) {
        Log::Write("AnimanionImageRectUICommand NO NAME -  OnComplete  DOtween");
        return;
    }
    Log::Write("AnimanionImageRectUICommand -" + getParentName(rect, "") + "- OnComplete  DOtween");
    if (request->PostProcessAnimator) {
        request->PostProcessAnimator();
    }
    engine::Animator* animator = request->animator.Get();
    if (!animator) {
        return;
    }
    switch (request->animState) {
    case Model::AnimatorState::EnableAndRedisableAfter:
        animator->SetEnabled(false);
        break;
    case Model::AnimatorState::DisableAndReenableAfter:
        animator->SetEnabled(true);
        break;
    case Model::AnimatorState::PostEnable:
        // NOTE: off and on again, so the state machine ends enabled and starts over.
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        break;
    default:
        break;
    }
}

void AnimanionImageRectUICommand::Animate() {
    const Form* form = FindForm(data->animationType, data->actionType);
    engine::World* w = world ? world : engine::World::Current();
    // Without a row or a world nothing is started, so PostProcessAnimator is not called either.
    if (!form || !w) {
        return;
    }
    engine::RectTransform* r = data->rectTransform.Get();
    engine::Graphic* g = data->image.Get();
    auto& tweens = w->GetService<engine::Tweens>();
    const auto& screen = w->GetService<engine::Screen>();
    Lengths len;
    len.sw = static_cast<float>(screen.Width());
    len.screenH = static_cast<float>(screen.Height());
    if (engine::RectTransform* root = data->rootRectTransform.Get()) {
        len.w = root->Size().x;
    }
    if (r) {
        len.h = r->Size().y;
    }
    // Older tweens on the same target would go on writing over the start values and compete with
    // the new ones.
    if (form->kill & KillG) {
        tweens.Kill(g);
    }
    if (form->kill & KillR) {
        tweens.Kill(r);
    }
    engine::Color remembered{};
    for (const SetStep& s : form->set) {
        if (s.op == Set::None || (NeedsGraphic(s.op) ? !g : !r)) {
            continue;
        }
        engine::Transform* t = r ? &r->GetTransform() : nullptr;
        switch (s.op) {
        case Set::Scale:
            t->localScale = {s.v[0], s.v[1], s.v[2]};
            break;
        case Set::ScaleBy5:
            t->localScale = t->localScale * 5;
            break;
        case Set::Alpha:
            g->color.a = s.v[0];
            break;
        case Set::Colour:
            g->color = {s.v[0], s.v[1], s.v[2], s.v[3]};
            break;
        case Set::Position:
            r->anchoredPosition = len.At(s.at);
            break;
        case Set::Rotation:
            t->SetLocalEulerAngles({0, 0, s.v[0]});
            break;
        case Set::TurnZ:
            t->Rotate({0, 0, s.v[0]});
            break;
        case Set::RememberColour:
            // FadeToCurrent lists this before its Alpha step: a colour with alpha 0.8 is kept
            // first, then made clear, and the tween brings back 0.8. In the other order it would
            // keep alpha 0.
            remembered = g->color;
            break;
        case Set::None:
            break;
        }
    }
    std::shared_ptr<Model> request = data;
    for (const TweenStep& s : form->tweens) {
        // A skipped tween takes its flags with it: without a graphic, a Fade row starts nothing
        // and reports no completion, whereas Rolling still turns and completes.
        if (s.op == Go::None || (NeedsGraphic(s.op) ? !g : !r)) {
            continue;
        }
        engine::Tween* tween = nullptr;
        float d = data->duration;
        switch (s.op) {
        case Go::Position:
            tween = &tweens.AnchorPos(*r, len.At(s.to), d);
            break;
        case Go::Scale:
            tween = &tweens.Scale(*r, s.v[0], d);
            break;
        case Go::RotateFast:
            tween = &tweens.Rotate(*r, {0, 0, s.v[0]}, d, engine::RotateMode::FastBeyond360);
            break;
        case Go::Colour:
            tween = &tweens.ColorTo(*g, {s.v[0], s.v[1], s.v[2], s.v[3]}, d);
            break;
        case Go::Remembered:
            tween = &tweens.ColorTo(*g, remembered, d);
            break;
        case Go::CurrentClear: {
            // Read when the tween is set up, so the hue stays and just the alpha falls: (1, 0.5,
            // 0, 0.8) fades to (1, 0.5, 0, 0).
            engine::Color clear = g->color;
            clear.a = 0;
            tween = &tweens.ColorTo(*g, clear, d);
            break;
        }
        case Go::Alpha:
            tween = &tweens.Alpha(*g, s.v[0], d);
            break;
        case Go::Shake:
            tween = &tweens.ShakeRotation(*r, d, {0, 0, 180}, 3, -180, false);
            break;
        case Go::None:
            break;
        }
        if (s.flags & Overshoot1) {
            tween->SetEase(data->ease, 1, 0);
        } else {
            tween->SetEase(data->ease);
        }
        // Shake and the hide forms of BottomToTop and TopToBottom set NoDelay, so they get no
        // delay even if the request asks for one.
        if (!(s.flags & NoDelay)) {
            tween->SetDelay(data->delay);
        }
        // Set by the hide forms of FadeScale and RollingLeftToCenter, which list the same start
        // values and targets as their show forms.
        if (s.flags & Backwards) {
            tween->PlayBackwards();
        }
        if (s.flags & Completion) {
            tween->OnComplete([request] { PostProcessAnimator(request); });
        }
    }
}

} // namespace app
