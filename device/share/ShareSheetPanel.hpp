#pragma once
// The share sheet's look: the component on the root of the sheet's template. Its buttons make
// the choices and close the sheet; its message tells why a choice could not be made.
#include "engine/scene/Component.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

namespace device {

enum class ShareAction;

class ShareSheetPanel : public engine::Component {
  public:
    engine::Ref<engine::Button> emailButton;
    engine::Ref<engine::Button> viewerButton;
    engine::Ref<engine::Button> folderButton;
    engine::Ref<engine::Button> clipboardButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Text> fileName;

    // Shows the file's name and hides the message.
    void Show(const std::string& file);
    void Choose(ShareAction action);

  protected:
    void Awake() override;
};

} // namespace device
