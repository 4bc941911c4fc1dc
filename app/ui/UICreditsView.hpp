#pragma once
// The scrolling credits: the panel rises at movementSpeed for as long as the screen is up; the
// title and the text block are placed for the screen's shape. Back or close returns to the
// settings 0.1 s later. Its template sets the fields below.
#include "app/ui/DelayedCloseView.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Button.hpp"

namespace app {

class UICreditsView : public DelayedCloseView {
  public:
    static constexpr double CloseDelay = 0.1;

    // Where the title stands and how tall the text block is, by screen height over width.
    struct ShapeRow {
        float ratio; // 0: any other shape
        float titleY;
        float contentHeight;
    };
    static const ShapeRow& ShapeFor(int width, int height);

    engine::Ref<engine::Button> closeButton;
    bool moveContentPanel = true;
    float movementSpeed = 25;
    engine::Ref<engine::RectTransform> contentPanel;
    engine::Ref<engine::RectTransform> textTitle;
    engine::Ref<engine::RectTransform> content;

    void LoadView();
    void RemoveView();
    engine::Routine CloseDelayed(double delay);

  protected:
    // The scrolling.
    void Update() override;
};

} // namespace app
