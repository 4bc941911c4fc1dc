#pragma once
// The rating question: "go" opens the application's store page and counts as reviewed; "exit"
// and the back key close it. Either answer ends the question for this run. Its template sets
// the fields below.
#include "app/core/BaseView.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UIRatePopUpView : public BaseView {
  public:
    engine::Ref<engine::Button> go;
    engine::Ref<engine::Button> exit;

    void LoadView();
    void RemoveView();
    void OnGo();
    void OnExit();
    void onAppBackButton();

  private:
    void Close();
};

} // namespace app
