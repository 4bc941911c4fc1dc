/*
 * Scrolls the credits and fits their layout to the screen. LoadView prepares the closing routine,
 * wires the close button and picks a layout row from the height-to-width ratio; Update then moves
 * the panel each frame. CloseDelayed hands over to the settings after a short wait.
 */
#include "app/ui/UICreditsView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/IEventTracking.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <array>

namespace app {
namespace {

using V = UICreditsView;

// Compared for exact equality in single precision, in this order.
const std::array<V::ShapeRow, 4> shapes = {{
    {812.0f / 375.0f, -2450, 10100},
    {37.0f / 18.0f, -2300, 9680},
    {16.0f / 9.0f, -1950, 9300},
    {0, -1700, 8400},
}};

} // namespace

void ui::RegisterUICreditsView() {
    engine::TypeRegistry::Register<V>("UICreditsView")
        .Field("closeButton", &V::closeButton)
        .Field("moveContentPanel", &V::moveContentPanel)
        .Field("movementSpeed", &V::movementSpeed)
        .Field("contentPanel", &V::contentPanel)
        .Field("textTitle", &V::textTitle)
        .Field("content", &V::content)
        .Method("OnBack", &V::OnBack);
}

// Exact comparison works because equal fractions give the same float: 1080 by 1920 and 9 by 16
// both round to the same 16/9 value. A 1080 by 2400 screen gives about 2.22, matches no row and
// gets the last one, with -1700 and 8400. That fallback row must therefore stay last.
const V::ShapeRow& V::ShapeFor(int width, int height) {
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    for (const ShapeRow& row : shapes) {
        if (row.ratio == ratio) {
            return row;
        }
    }
    return shapes.back();
}

void V::LoadView() {
    if (eventTracking) {
        eventTracking->LogEvent("Credits");
    }
    PrepareClosing(CloseDelayed(CloseDelay));
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    const engine::Screen& screen = GetWorld().GetService<engine::Screen>();
    const ShapeRow& shape = ShapeFor(screen.Width(), screen.Height());
    if (engine::RectTransform* rect = textTitle.Get()) {
        rect->anchoredPosition.y = shape.titleY;
    }
    if (engine::RectTransform* rect = content.Get()) {
        rect->sizeDelta.y = shape.contentHeight;
    }
}

void V::RemoveView() {
    EndClosing();
}

void V::Update() {
    if (engine::RectTransform* panel = contentPanel.Get(); panel && moveContentPanel) {
        // Scaling by deltaTime keeps the speed independent of the frame rate: at 25, a frame of
        // 0.02 s moves the panel by 0.5. There is no upper limit here.
        panel->anchoredPosition.y += movementSpeed * GetWorld().GetTime().deltaTime;
    }
}

engine::Routine V::CloseDelayed(double delay) {
    // The view's dispatcher is read after the wait, so the routine must not resume once the view
    // is gone. The settings are requested before the credits are hidden.
    co_await engine::WaitForSeconds(delay);
    dispatcher->Dispatch(EventGlobal::E_UICanvasSettingsShow);
    dispatcher->Dispatch(EventGlobal::E_HideCreditsView);
}

} // namespace app
