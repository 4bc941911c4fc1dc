/*
 * Shows one message request in a template shared by all layouts. LoadView has to run before
 * InitPopUp, because it wires the buttons and switches every part off. InitPopUp keeps the
 * request, uses its type as an index into the layout table, switches the parts and fills those now
 * active. The button handlers then report through Answer, which reads the kept request, and leave
 * through OnCloseButton, which raises the hide event.
 */
#include "app/ui/UIPopUpView.hpp"

#include "app/core/EventDispatcher.hpp"
#include "app/core/Log.hpp"
#include "app/sound/SFXManager.hpp"
#include "app/ui/RegisterTypes.hpp"
#include "app/ui/ScreenSupport.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"

#include <array>
#include <tuple>
#include <utility>

namespace app {
namespace {

// The ten parts a layout switches, in the order LoadView switches them off.
enum Part { Yes, No, Ok, Close, Title, Description, Input, Placeholder, Description2, Icon };
// Equals the number of names in Part and the literal 10 in the header's declarations of Parts and
// SwitchParts; all of them change together.
constexpr size_t PartCount = 10;

// Indexed by Part, so the ninth text, with the capital D, is the one for description2GO.
constexpr std::array<std::string_view, PartCount> missingTexts = {
    "PopUpView -YesButtonGO - NULL",      "PopUpView -NoButtonGO - NULL",
    "PopUpView -OkButtonGO - NULL",       "PopUpView -CloseButtonGO - NULL",
    "PopUpView -titleGO - NULL",          "PopUpView -descriptionGO - NULL",
    "PopUpView -InputFieldTextGO - NULL", "PopUpView -InputFieldPlaceholderGO - NULL",
    "PopUpView -DescriptionGO - NULL",    "PopUpView -IconGO - NULL",
};

// The flags are read by Part index. The PopUpYesNo row, for example, has ones at 0, 1, 4 and 5:
// Yes, No, Title and Description. The last two rows share a log line and differ only in their
// buttons, Yes and No against OK.
struct LayoutRow {
    std::string_view logLine;
    std::array<bool, PartCount> on;
};

// In PopUpType order.
constexpr std::array<LayoutRow, 6> layouts = {{
    {"PopUpView PopUpWarning", {0, 0, 1, 1, 1, 1, 0, 0, 0, 0}},
    {"PopUpView PopUpOk", {0, 0, 1, 1, 1, 1, 0, 0, 0, 0}},
    {"PopUpView PopUpYesNo", {1, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
    {"PopUpView PopUpEditBox", {1, 1, 0, 0, 1, 0, 1, 1, 0, 0}},
    {"PopUpView PopUpIcon", {1, 1, 0, 0, 1, 0, 0, 0, 1, 1}},
    {"PopUpView PopUpIcon", {0, 0, 1, 0, 1, 0, 0, 0, 1, 1}},
}};

// UTF-8 characters, not bytes.
int CharacterCount(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) {
        // Continuation bytes have the form 10xxxxxx and are not counted, which leaves one count
        // per code point. "żó" is the four bytes C5 BC C3 B3 and counts 2.
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

void SetTextIfPresent(engine::Text* label, const std::string& text) {
    if (label) {
        label->SetText(text);
    }
}

} // namespace

// The request itself is not a template field; it arrives through InitPopUp.
void ui::RegisterUIPopUpView() {
    engine::TypeRegistry::Register<UIPopUpView>("UIPopUpView")
        .Field("YesButton", &UIPopUpView::YesButton)
        .Field("NoButton", &UIPopUpView::NoButton)
        .Field("OkButton", &UIPopUpView::OkButton)
        .Field("title", &UIPopUpView::title)
        .Field("description", &UIPopUpView::description)
        .Field("description2", &UIPopUpView::description2)
        .Field("InputFieldText", &UIPopUpView::InputFieldText)
        .Field("InputFieldPlaceholder", &UIPopUpView::InputFieldPlaceholder)
        .Field("error", &UIPopUpView::error)
        .Field("icon", &UIPopUpView::icon)
        .Field("YesButtonGO", &UIPopUpView::YesButtonGO)
        .Field("NoButtonGO", &UIPopUpView::NoButtonGO)
        .Field("OkButtonGO", &UIPopUpView::OkButtonGO)
        .Field("CloseButtonGO", &UIPopUpView::CloseButtonGO)
        .Field("titleGO", &UIPopUpView::titleGO)
        .Field("descriptionGO", &UIPopUpView::descriptionGO)
        .Field("InputFieldTextGO", &UIPopUpView::InputFieldTextGO)
        .Field("InputFieldPlaceholderGO", &UIPopUpView::InputFieldPlaceholderGO)
        .Field("IconGO", &UIPopUpView::IconGO)
        .Field("description2GO", &UIPopUpView::description2GO)
        .Field("showHud", &UIPopUpView::showHud)
        .Method("OnYesButtonGO", &UIPopUpView::OnYesButtonGO)
        .Method("OnNoButtonGO", &UIPopUpView::OnNoButtonGO)
        .Method("OnOkButtonGO", &UIPopUpView::OnOkButtonGO)
        .Method("OnCloseButtonGO", &UIPopUpView::OnCloseButtonGO);
}

// The order must match Part, where Description2 comes before Icon, although the header declares
// IconGO first. A swap here would switch the wrong object without any error.
std::array<engine::SceneObject*, PartCount> UIPopUpView::Parts() const {
    return {YesButtonGO.Get(),      NoButtonGO.Get(),
            OkButtonGO.Get(),       CloseButtonGO.Get(),
            titleGO.Get(),          descriptionGO.Get(),
            InputFieldTextGO.Get(), InputFieldPlaceholderGO.Get(),
            description2GO.Get(),   IconGO.Get()};
}

// A part the template lacks is logged and skipped. As both LoadView and InitPopUp come through
// here, one missing part is usually logged twice per pop-up.
void UIPopUpView::SwitchParts(const std::array<bool, PartCount>& on) {
    const std::array<engine::SceneObject*, PartCount> parts = Parts();
    for (size_t i = 0; i < PartCount; ++i) {
        if (parts[i]) {
            parts[i]->SetActive(on[i]);
        } else {
            Log::Write(missingTexts[i]);
        }
    }
}

void UIPopUpView::LoadView() {
    Log::Write("LoadView PopUpView");
    SFXManager::PlaySFX("window_appear");
    if (engine::InputField* field = Field()) {
        // Drops earlier listeners, so loading the view again does not stack them. The new one
        // clears the error text as soon as the answer is edited.
        field->onValueChanged.DisconnectAll();
        field->onValueChanged.ConnectOwned(
            *this, [this](const std::string&) { SetTextIfPresent(error.Get(), ""); });
        // The starting text has 11 characters, within the limits, so Yes accepts it unchanged.
        field->SetText("Character 1");
    }
    // NOTE: the template's four buttons are wired here, one listener each.
    const std::pair<engine::SceneObject*, void (UIPopUpView::*)()> buttons[] = {
        {YesButtonGO.Get(), &UIPopUpView::OnYesButtonGO},
        {NoButtonGO.Get(), &UIPopUpView::OnNoButtonGO},
        {OkButtonGO.Get(), &UIPopUpView::OnOkButtonGO},
        {CloseButtonGO.Get(), &UIPopUpView::OnCloseButtonGO}};
    for (const auto& [object, handler] : buttons) {
        if (object) {
            // The lambda copies the member pointer, since the table of buttons is gone once
            // LoadView returns.
            AddListenerToButton(object->GetComponent<engine::Button>(),
                                [this, handler] { (this->*handler)(); });
        }
    }
    // Empty braces make every flag false.
    SwitchParts({});
}

void UIPopUpView::RemoveView() {
    Log::Write("RemoveView PopUpView");
}

void UIPopUpView::InitPopUp(std::shared_ptr<PopUpModel> popUpModel) {
    // Stored before the check, so a null request also discards the previous one. The buttons then
    // report to nobody and the back key only closes.
    m_popUpModel = std::move(popUpModel);
    if (!m_popUpModel) {
        Log::Error("PopUpView popUpModel == NULL");
        return;
    }
    Log::Write("InitPopUp PopUpView");
    showHud = m_popUpModel->showHud;
    const auto layout = static_cast<size_t>(m_popUpModel->type);
    // The cast to an unsigned type turns a negative value into a huge one, so this single test
    // covers both ends. An unknown type leaves the parts as they were, though the request stays
    // stored and can still be answered.
    if (layout >= layouts.size()) {
        return;
    }
    Log::Write(layouts[layout].logLine);
    // Must come before the filling below, which goes by what is active.
    SwitchParts(layouts[layout].on);
    const std::tuple<engine::SceneObject*, engine::Text*, std::string_view, std::string_view>
        captions[] = {{YesButtonGO.Get(), YesButton.Get(), "button.yes", "Yes"},
                      {NoButtonGO.Get(), NoButton.Get(), "button.no", "No"},
                      {OkButtonGO.Get(), OkButton.Get(), "button.ok", "OK"}};
    for (const auto& [object, caption, key, english] : captions) {
        // The caption set in the template is itself the fallback when it is translated. A caption
        // that is empty stays empty.
        if (object && object->ActiveSelf() && caption && !caption->GetText().empty()) {
            caption->SetText(LocalizedText(texts, key, caption->GetText()));
        }
    }
    auto fill = [](engine::SceneObject* part, engine::Text* label, const std::string& text) {
        if (part && part->ActiveSelf()) {
            SetTextIfPresent(label, text);
        }
    };
    fill(titleGO.Get(), title.Get(), m_popUpModel->title);
    // The one description goes to whichever of three labels the layout shows: the plain
    // description, the edit box's placeholder, or description2 in the icon layouts. No row
    // switches on more than one of them.
    fill(descriptionGO.Get(), description.Get(), m_popUpModel->description);
    fill(InputFieldPlaceholderGO.Get(), InputFieldPlaceholder.Get(), m_popUpModel->description);
    fill(description2GO.Get(), description2.Get(), m_popUpModel->description);
    if (IconGO && IconGO->ActiveSelf() && icon) {
        icon->sprite = m_popUpModel->icon;
        icon->color = m_popUpModel->color;
    }
}

// Null both when the object is missing and when it carries no input field; callers check for it.
engine::InputField* UIPopUpView::Field() const {
    return InputFieldTextGO ? InputFieldTextGO->GetComponent<engine::InputField>() : nullptr;
}

std::string UIPopUpView::EnteredText() const {
    if (const engine::InputField* field = Field()) {
        return field->GetText();
    }
    return InputFieldText ? InputFieldText->GetText() : std::string();
}

// Does nothing without a request or a delegate. The entered text goes along in every layout, so a
// Yes or No answer may carry the field's starting text, and the receiver has to go by the status.
void UIPopUpView::Answer(PopUpReturn status) {
    if (m_popUpModel && m_popUpModel->delegateAction) {
        m_popUpModel->delegateAction(PopUpReturnModel(status, EnteredText(), showHud));
    }
}

void UIPopUpView::OnYesButtonGO() {
    SFXManager::PlaySFX("UIpressConfirming");
    if (IsLayout(PopUpType::PopUpEditBox)) {
        const int length = CharacterCount(EnteredText());
        // A rejected answer keeps the pop-up open and reports nothing. "ż" counts 1 and is
        // refused, while "żółwik" counts 6 and passes.
        if (length < MinimumLength || length > MaximumLength) {
            if (engine::Text* label = error.Get()) {
                label->SetText(
                    LocalizedText(texts, "ui.characterLimit", "Please use 2 to 16 characters."));
                // Text alone would not show on a label that is disabled, so it is enabled as well.
                label->SetEnabled(true);
            }
            return;
        }
    }
    // The hide event is raised before the delegate runs, the other way round from No and Close. A
    // pop-up that the delegate asks for is therefore requested after this one's hide event.
    OnCloseButton();
    Answer(PopUpReturn::PopUpPressYes);
}

void UIPopUpView::OnNoButtonGO() {
    SFXManager::PlaySFX("UIpressNegative");
    Answer(PopUpReturn::PopUpPressNo);
    OnCloseButton();
}

void UIPopUpView::OnOkButtonGO() {
    SFXManager::PlaySFX("UIpressConfirming");
    // The edit box layout shows no OK button, but the back key leads here too; with nothing
    // entered it leaves the pop-up open.
    if (IsLayout(PopUpType::PopUpEditBox) && EnteredText().empty()) {
        return;
    }
    OnCloseButtonGO();
}

// Closing counts as OK: the delegate receives PopUpPressOk from both buttons and cannot tell them
// apart.
void UIPopUpView::OnCloseButtonGO() {
    Answer(PopUpReturn::PopUpPressOk);
    OnCloseButton();
}

void UIPopUpView::OnCloseButton() {
    dispatcher->Dispatch(EventGlobal::E_UIPopUpHide);
}

// Picks the answer the back key stands for: No in the Yes/No layout and OK in the others. Without
// a request there is nobody to answer, so the pop-up just closes.
void UIPopUpView::onAppBackButton() {
    if (!m_popUpModel) {
        OnCloseButton();
    } else if (IsLayout(PopUpType::PopUpYesNo)) {
        OnNoButtonGO();
    } else {
        OnOkButtonGO();
    }
}

} // namespace app
