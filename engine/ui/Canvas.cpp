/*
 * Ties a canvas to the event system and turns the screen's pixel size into canvas units. Awake
 * finds or adds the rectangle, takes a serial and does a first layout; enabling and disabling then
 * add the canvas to the event system's list and take it off. Layout stores the scale factor that
 * RootToScreen later uses, so it has to run after a screen or scaler change before points are
 * mapped.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RegisterTypes.hpp"

#include <cmath>

namespace engine {

void ui::RegisterCanvas() {
    TypeRegistry::Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("worldCamera", &Canvas::worldCamera);
    TypeRegistry::Register<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    TypeRegistry::Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// Blends the width and height ratios by matchWidthOrHeight. With reference 800x600, screen
// 1600x600 and a match of 0.5, the logs are 1 and 0, their blend 0.5, and the scale 2^0.5, about
// 1.41.
float CanvasScaler::ScaleFor(Vec2 pixels) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0 || pixels.x <= 0 || pixels.y <= 0) {
        // Zero or negative sizes also end here, as the logarithms below need positive ratios.
        return scaleFactor > 0 ? scaleFactor : 1;
    }
    // NOTE: matched in log space, so halving one side and doubling the other cancel out.
    float lw = std::log2(pixels.x / referenceResolution.x);
    float lh = std::log2(pixels.y / referenceResolution.y);
    return std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

void Canvas::Awake() {
    rect_ = GetComponent<RectTransform>();
    if (!rect_) {
        rect_ = Object().AddComponent<RectTransform>();
    }
    serial_ = GetWorld().GetService<EventSystem>().NextSerial();
    Layout(GetWorld().GetService<EventSystem>().ScreenSize());
}

void Canvas::OnEnable() {
    GetWorld().GetService<EventSystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
    // Looks the service up without requiring it, so a canvas can be disabled when there is no
    // event system.
    if (EventSystem* es = GetWorld().FindService<EventSystem>()) {
        es->RemoveCanvas(this);
    }
}

void Canvas::Layout(Vec2 pixels) {
    if (!rect_ || !IsScreenSpace()) {
        return;
    }
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    scaleFactor_ = scaler ? scaler->ScaleFor(pixels) : 1;
    pixelSize_ = pixels;
    // NOTE: a screen-space canvas's rectangle is the whole screen, whatever the template says.
    rect_->anchorMin = {0, 0};
    rect_->anchorMax = {1, 1};
    rect_->sizeDelta = {};
    rect_->anchoredPosition = {};
    // The root is sized in canvas units, not pixels: 1600 pixels at scale 2 make 800 units.
    rect_->SetRootSize(pixels / scaleFactor_);
}

Affine2 Canvas::RootToScreen() const {
    if (!rect_ || !IsScreenSpace()) {
        return {};
    }
    Vec2 size = rect_->Size();
    // The translation applies first and moves the origin from the pivot to the bottom-left corner;
    // then units become pixels. A centred pivot in 800x600 units at scale 2 lands on pixel (800,
    // 600).
    return Affine2::Scale({scaleFactor_, scaleFactor_}) *
           Affine2::Translate({rect_->pivot.x * size.x, rect_->pivot.y * size.y});
}

} // namespace engine
