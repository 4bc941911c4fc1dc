#pragma once
// The message pop-up in its six layouts: LoadView switches every part off, InitPopUp switches
// on the parts of the request's layout and fills them; an answering button closes the pop-up
// and hands the request's delegateAction a PopUpReturnModel. Its template sets the fields below.
#include "app/core/BaseView.hpp"
#include "app/ui/PopUpModel.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"

#include <array>
#include <memory>
#include <string>

namespace app {

class UIPopUpView : public BaseView {
  public:
    // Edit-box answers are 2 to 16 characters long.
    static constexpr int MinimumLength = 2;
    static constexpr int MaximumLength = 16;

    engine::Ref<engine::Text> YesButton;
    engine::Ref<engine::Text> NoButton;
    engine::Ref<engine::Text> OkButton;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> description2;
    engine::Ref<engine::Text> InputFieldText;
    engine::Ref<engine::Text> InputFieldPlaceholder;
    engine::Ref<engine::Text> error;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::SceneObject> YesButtonGO;
    engine::Ref<engine::SceneObject> NoButtonGO;
    engine::Ref<engine::SceneObject> OkButtonGO;
    engine::Ref<engine::SceneObject> CloseButtonGO;
    engine::Ref<engine::SceneObject> titleGO;
    engine::Ref<engine::SceneObject> descriptionGO;
    engine::Ref<engine::SceneObject> InputFieldTextGO;
    engine::Ref<engine::SceneObject> InputFieldPlaceholderGO;
    engine::Ref<engine::SceneObject> IconGO;
    engine::Ref<engine::SceneObject> description2GO;
    bool showHud = false;
    std::shared_ptr<PopUpModel> m_popUpModel;

    void LoadView();
    void RemoveView();
    void InitPopUp(std::shared_ptr<PopUpModel> popUpModel);
    void OnYesButtonGO();
    void OnNoButtonGO();
    void OnOkButtonGO();
    void OnCloseButtonGO();
    // Raises E_UIPopUpHide: closed without an answer.
    void OnCloseButton();
    void onAppBackButton();

    // The edit box's text (the input field's, else its label's).
    std::string EnteredText() const;

  private:
    std::array<engine::SceneObject*, 10> Parts() const;
    void SwitchParts(const std::array<bool, 10>& on);
    engine::InputField* Field() const;
    void Answer(PopUpReturn status);
    bool IsLayout(PopUpType type) const { return m_popUpModel && m_popUpModel->type == type; }
};

} // namespace app
