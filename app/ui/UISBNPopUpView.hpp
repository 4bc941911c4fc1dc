#pragma once
// The book's details with a link to the publisher's web site. The link closes the pop-up at
// once and asks the parent gate, which raises E_OpenISBNwww when passed; Back and close play
// the window out and hide it 0.5 s later. Its template sets the fields below.
#include "app/ui/DelayedCloseView.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UISBNPopUpView : public DelayedCloseView {
  public:
    static constexpr double CloseDelay = 0.5;

    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> www;
    engine::Ref<engine::SceneObject> windows;

    void LoadView();
    void RemoveView();
    void OnWww();
    engine::Routine CloseDelayed(double delay);
    void AnimateOpening();
    void AnimateClosing();
};

} // namespace app
