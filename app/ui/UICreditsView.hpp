#pragma once
// The scrolling credits. Its template sets the fields below.
// FIXME: the credits's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UICreditsView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    bool moveContentPanel = true;
    float movementSpeed = 25;
    engine::Ref<engine::RectTransform> contentPanel;
    engine::Ref<engine::RectTransform> textTitle;
    engine::Ref<engine::RectTransform> content;

    void LoadView() {}
    void RemoveView() {}
    void OnBack() {}
    void onAppBackButton() {}
};

} // namespace app
