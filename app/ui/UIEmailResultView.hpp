#pragma once
// The two small pop-ups after a send (sent, failed): OK and the close button both take the
// pop-up away with its own hide event.
#include "app/core/BaseView.hpp"
#include "app/core/EventGlobal.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UIEmailResultView : public BaseView {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> okButton;

    void LoadView();
    void RemoveView() {}
    void OnBack();

  protected:
    explicit UIEmailResultView(EventGlobal hideEvent) : hideEvent_(hideEvent) {}

  private:
    EventGlobal hideEvent_;
};

} // namespace app
