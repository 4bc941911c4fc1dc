#pragma once
// The requests and the answer of the two message screens: a PopUpModel raised with
// E_UIPopUpShow asks in one of six layouts and hears back a PopUpReturnModel through its
// delegateAction; a WarningPopUpModel raised with E_ShowWarning floats one line up and away.
//
//   dispatcher->Dispatch(EventGlobal::E_UIPopUpShow,
//                        PopUpModel(PopUpType::PopUpYesNo, "Leave?", "", [](PopUpReturnModel r) {
//                            ...
//                        }, nullptr, 0, 0, 0, 0, false));
#include "engine/assets/Texture.hpp"
#include "engine/base/Math.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace app {

enum class PopUpType : int32_t {
    PopUpWarning = 0,
    PopUpOk = 1,
    PopUpYesNo = 2,
    PopUpEditBox = 3,
    PopUpIconYesNo = 4,
    PopUpIconOk = 5,
};

enum class PopUpReturn : int32_t { PopUpPressOk = 0, PopUpPressYes = 1, PopUpPressNo = 2 };

struct PopUpReturnModel {
    PopUpReturnModel(PopUpReturn status, std::string text, bool showHud)
        : status(status), text(std::move(text)), showHUD(showHud) {}

    PopUpReturn status;
    // The edit box's text when the answer was given.
    std::string text;
    bool showHUD;
};

struct PopUpModel {
    using Answer = std::function<void(PopUpReturnModel)>;

    // A colour with alpha exactly 0 tints the icon opaque white.
    PopUpModel(PopUpType type, std::string title, std::string description, Answer delegateAction,
               std::shared_ptr<engine::Sprite> icon, float r, float g, float b, float a,
               bool showHud);

    PopUpType type;
    std::string title;
    // Also the edit box's placeholder and the icon layouts' second text.
    std::string description;
    Answer delegateAction;
    // Handed back unchanged, so the caller knows whether to bring the HUD back.
    bool showHud;
    std::shared_ptr<engine::Sprite> icon;
    engine::Color color;
};

struct WarningPopUpModel {
    explicit WarningPopUpModel(std::string description) : description(std::move(description)) {}
    WarningPopUpModel(std::string description, float r, float g, float b, float a, float outlineR,
                      float outlineG, float outlineB, float outlineA)
        : description(std::move(description)), colorText{r, g, b, a}, colorOutLine{
                                                                          outlineR, outlineG,
                                                                          outlineB, outlineA} {}

    std::string description;
    // Their alphas are not used: the line fades from opaque.
    engine::Color colorText{1, 0, 0, 1};
    engine::Color colorOutLine{1, 1, 1, 1};
};

} // namespace app
