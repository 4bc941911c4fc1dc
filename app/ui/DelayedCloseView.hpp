#pragma once
// Base of the screens that close through a routine made when they load (the parent gate, the
// credits, the book pop-up): Back and the close button start it once, with "exit_button"; the
// back key reaches it only while no other screen lies over it.
#include "app/core/BaseView.hpp"
#include "app/ui/ScreenSupport.hpp"

namespace app {

class DelayedCloseView : public BaseView {
  public:
    DelayedClose _closeDelayed;

    void OnBack();
    void onAppBackButton();

  protected:
    // LoadView's part: listen to the back key and make the closing routine.
    void PrepareClosing(engine::Routine closing);
    // RemoveView's part: when there is a closing routine, stop it and stop listening.
    void EndClosing();
};

} // namespace app
