/*
 * Wires the language pop-up and turns a press into a language change. LoadView binds every
 * language button to its handler through a table of member pointers, and the handlers meet in
 * OnLanguageButton with their language code. That sets the language first, announces it next and
 * ends in OnBack, the same exit the close button takes.
 */
#include "app/ui/UILanguageView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <array>

namespace app {
namespace {

using ButtonField = engine::Ref<engine::Button> UILanguageView::*;
using Handler = void (UILanguageView::*)();

struct LanguageButton {
    ButtonField button;
    Handler handler;
};

// One row per language. A new language needs a row here, an entry in offOrder and a registered
// field.
const std::array<LanguageButton, 5> languageButtons = {{
    {&UILanguageView::engButton, &UILanguageView::OnEndButton},
    {&UILanguageView::polButton, &UILanguageView::OnPolButton},
    {&UILanguageView::sloButton, &UILanguageView::OnSloButton},
    {&UILanguageView::itaButton, &UILanguageView::OnItaButton},
    {&UILanguageView::czeButton, &UILanguageView::OnCzeButton},
}};

// The order in which the pop-up turns its buttons off.
const std::array<ButtonField, 6> offOrder = {
    &UILanguageView::closeButton, &UILanguageView::polButton, &UILanguageView::sloButton,
    &UILanguageView::czeButton,   &UILanguageView::itaButton, &UILanguageView::engButton};

} // namespace

void ui::RegisterUILanguageView() {
    engine::TypeRegistry::Register<UILanguageView>("UILanguageView")
        .Field("closeButton", &UILanguageView::closeButton)
        .Field("engButton", &UILanguageView::engButton)
        .Field("polButton", &UILanguageView::polButton)
        .Field("sloButton", &UILanguageView::sloButton)
        .Field("itaButton", &UILanguageView::itaButton)
        .Field("czeButton", &UILanguageView::czeButton)
        .Method("OnBack", &UILanguageView::OnBack);
}

void UILanguageView::LoadView() {
    AddListenerToButton(closeButton.Get(), [this] { OnBack(); });
    for (const LanguageButton& b : languageButtons) {
        // The handler pointer is captured by value, so one generic lambda serves all rows.
        AddListenerToButton((this->*b.button).Get(), [this, h = b.handler] { (this->*h)(); });
    }
}

void UILanguageView::OnLanguageButton(std::string_view code) {
    // NOTE: a language without texts is refused and logged by the layer; the pop-up goes on.
    GetWorld().GetService<engine::Localization>().SetLanguage(code);
    // Sent after SetLanguage, so a listener that reads its texts again reads them with the new
    // setting already made.
    dispatcher->Dispatch(EventGlobal::E_OnLanguageChanged);
    OnBack();
}

void UILanguageView::OnBack() {
    SFXManager::PlaySFX("exit_button");
    // Comes before the hide event, so a second press while the pop-up is leaving cannot raise
    // E_LanguageHide again.
    TurnAllButtonsOff();
    dispatcher->Dispatch(EventGlobal::E_LanguageHide);
}

void UILanguageView::TurnAllButtonsOff() {
    for (ButtonField field : offOrder) {
        // A button the template left empty is skipped and the rest are still turned off.
        if (engine::Button* button = (this->*field).Get()) {
            button->interactable = false;
        }
    }
}

} // namespace app
