/*
 * Animates a floating line of text until it has faded, then destroys its object. InitWarningPopUp
 * supplies the model, and until it has done so Update returns early, with no movement and no
 * fading. After that each frame copies the model's text and colours, moves the line and lowers
 * alfa.
 */
#include "app/ui/UIWarningPopUpView.hpp"

#include "app/core/Log.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"
#include "engine/ui/Outline.hpp"
#include "engine/ui/Text.hpp"

#include <cmath>

namespace app {

void ui::RegisterUIWarningPopUpView() {
    engine::TypeRegistry::Register<UIWarningPopUpView>("UIWarningPopUpView")
        .Field("description", &UIWarningPopUpView::description)
        .Field("AlfaSpeed", &UIWarningPopUpView::AlfaSpeed)
        .Field("MoveSpeed", &UIWarningPopUpView::MoveSpeed)
        .Field("GoToPosition", &UIWarningPopUpView::GoToPosition)
        .Field("alfa", &UIWarningPopUpView::alfa);
}

void UIWarningPopUpView::LoadView() {
    Log::Write("LoadView WarningPopUpView");
}

void UIWarningPopUpView::InitWarningPopUp(std::shared_ptr<WarningPopUpModel> popUpModel) {
    m_popUpModel = std::move(popUpModel);
    // Restarts the fade, whatever value the template or an earlier request left in alfa.
    alfa = 1;
}

void UIWarningPopUpView::Update() {
    engine::SceneObject* line = description.Get();
    if (!line || !m_popUpModel) {
        return;
    }
    if (auto* text = line->GetComponent<engine::Text>()) {
        // The text is set only when it differs, so an unchanged line is not set again every frame.
        if (text->GetText() != m_popUpModel->description) {
            text->SetText(m_popUpModel->description);
        }
        const engine::Color c = m_popUpModel->colorText;
        text->color = {c.r, c.g, c.b, alfa};
    }
    if (auto* outline = line->GetComponent<engine::Outline>()) {
        const engine::Color c = m_popUpModel->colorOutLine;
        outline->effectColor = {c.r, c.g, c.b, alfa};
    }
    line->SetActive(true);
    const float dt = GetWorld().GetTime().deltaTime;
    if (auto* rect = line->GetComponent<engine::RectTransform>()) {
        const engine::Vec2 to{GoToPosition.x, GoToPosition.y};
        const engine::Vec2 step = to - rect->anchoredPosition;
        const float distance = std::sqrt(step.x * step.x + step.y * step.y);
        const float most = MoveSpeed * dt;
        // The step is cut to MoveSpeed * dt: at 90 and 0.1 s that is 9 units, so from 8 away the
        // line lands exactly on the target. This branch also covers a distance of 0, which would
        // otherwise be divided by.
        rect->anchoredPosition =
            distance <= most ? to : rect->anchoredPosition + step * (most / distance);
    }
    // At the default 0.35 per second the fade lasts about 2.9 s, in which the line travels some
    // 257 units at the default speed.
    alfa -= AlfaSpeed * dt;
    if (alfa < 0) {
        GetWorld().Destroy(&Object());
    }
}

} // namespace app
