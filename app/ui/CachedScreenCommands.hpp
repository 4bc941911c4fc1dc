#pragma once
// The cached-canvas screens: one row per screen (object name, command names, log texts and the
// few differences), one show and one hide algorithm over the rows. Each show command keeps the
// canvas of the last instance it made, class-wide; it is never cleared and reads as none once
// that instance is gone.
//
//   dispatcher->Dispatch(EventGlobal::E_UICanvasSettingsShow); // UICanvasSettingsShowCommand
#include "app/core/BaseCommand.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Canvas.hpp"

#include <string_view>

namespace app {

enum class CachedScreen {
    LoadingScreen,
    StartMenu,
    Instructions,
    Hint,
    HintTap,
    Settings,
    Credits,
    Email,
    PopUp,
    AndroidExitPopUp,
    UpdatePopUp,
    ConnectionLostPopUp,
    RatePopUp,
    ISBNPopUp,
    SharePopUp,
    Count
};

struct CachedScreenRow {
    std::string_view name; // object name; the template is "Prefabs/UI/" followed by it
    std::string_view showCommand;
    std::string_view hideCommand;
    // Empty texts take their usual form from the name (see the .cpp).
    std::string_view canvasError = {};
    std::string_view showEnd = {};
    std::string_view hideNotFound = {};
    std::string_view hideEnd = {};
    bool keepRenderMode = false;    // the template's render mode stays
    bool hideNotFoundWarns = false; // a warning rather than an error
    bool releaseOnHide = false;     // hide releases resources nobody holds any more
};

const CachedScreenRow& CachedScreenRowOf(CachedScreen screen);

void RunCachedShow(CachedScreen screen, BaseCommand& command, engine::Ref<engine::Canvas>& canvas);
void RunCachedHide(CachedScreen screen, BaseCommand& command);

template <CachedScreen S> class CachedCanvasShowCommand : public BaseCommand {
  public:
    static inline engine::Ref<engine::Canvas> canvas;
    void Execute() override { RunCachedShow(S, *this, canvas); }
};

template <CachedScreen S> class CachedCanvasHideCommand : public BaseCommand {
  public:
    void Execute() override { RunCachedHide(S, *this); }
};

using UICanvasLoadingScreenShowCommand = CachedCanvasShowCommand<CachedScreen::LoadingScreen>;
using UICanvasLoadingScreenHideCommand = CachedCanvasHideCommand<CachedScreen::LoadingScreen>;
using UICanvasStartMenuShowCommand = CachedCanvasShowCommand<CachedScreen::StartMenu>;
using UICanvasStartMenuHideCommand = CachedCanvasHideCommand<CachedScreen::StartMenu>;
using UICanvasInstructionsShowCommand = CachedCanvasShowCommand<CachedScreen::Instructions>;
using UICanvasInstructionsHideCommand = CachedCanvasHideCommand<CachedScreen::Instructions>;
using UICanvasHintShowCommand = CachedCanvasShowCommand<CachedScreen::Hint>;
using UICanvasHintHideCommand = CachedCanvasHideCommand<CachedScreen::Hint>;
using UICanvasHintTapShowCommand = CachedCanvasShowCommand<CachedScreen::HintTap>;
using UICanvasHintTapHideCommand = CachedCanvasHideCommand<CachedScreen::HintTap>;
using UICanvasSettingsShowCommand = CachedCanvasShowCommand<CachedScreen::Settings>;
using UICanvasSettingsHideCommand = CachedCanvasHideCommand<CachedScreen::Settings>;
using UICanvasCreditsShowCommand = CachedCanvasShowCommand<CachedScreen::Credits>;
using UICanvasCreditsHideCommand = CachedCanvasHideCommand<CachedScreen::Credits>;
using UICanvasEmailShowCommand = CachedCanvasShowCommand<CachedScreen::Email>;
using UICanvasEmailHideCommand = CachedCanvasHideCommand<CachedScreen::Email>;
using UICanvasPopUpShowCommand = CachedCanvasShowCommand<CachedScreen::PopUp>;
using UICanvasPopUpHideCommand = CachedCanvasHideCommand<CachedScreen::PopUp>;
using UICanvasAndroidExitPopUpShowCommand = CachedCanvasShowCommand<CachedScreen::AndroidExitPopUp>;
using UICanvasAndroidExitPopUpHideCommand = CachedCanvasHideCommand<CachedScreen::AndroidExitPopUp>;
using UICanvasUpdatePopUpShowCommand = CachedCanvasShowCommand<CachedScreen::UpdatePopUp>;
using UICanvasUpdatePopUpHideCommand = CachedCanvasHideCommand<CachedScreen::UpdatePopUp>;
using UICanvasConnectionLostPopUpShowCommand =
    CachedCanvasShowCommand<CachedScreen::ConnectionLostPopUp>;
using UICanvasConnectionLostPopUpHideCommand =
    CachedCanvasHideCommand<CachedScreen::ConnectionLostPopUp>;
using UICanvasRatePopUpShowCommand = CachedCanvasShowCommand<CachedScreen::RatePopUp>;
using UICanvasRatePopUpHideCommand = CachedCanvasHideCommand<CachedScreen::RatePopUp>;
using UICanvasISBNPopUpShowCommand = CachedCanvasShowCommand<CachedScreen::ISBNPopUp>;
using UICanvasISBNPopUpHideCommand = CachedCanvasHideCommand<CachedScreen::ISBNPopUp>;
using UICanvasSharePopUpShowCommand = CachedCanvasShowCommand<CachedScreen::SharePopUp>;
using UICanvasSharePopUpHideCommand = CachedCanvasHideCommand<CachedScreen::SharePopUp>;

} // namespace app
