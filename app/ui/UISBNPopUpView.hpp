#pragma once
// The book's details and the publisher's link. Its template sets the fields below.
// FIXME: the book pop-up's behaviour is still to come; LoadView and RemoveView do nothing yet.
#include "app/core/BaseView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UISBNPopUpView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> www;
    engine::Ref<engine::SceneObject> windows;

    void LoadView() {}
    void RemoveView() {}
    void OnBack() {}
    void onAppBackButton() {}
};

} // namespace app
