#pragma once
// The direct screens: no existence check (showing twice makes two), the view mediated at once,
// and per-screen steps for load failure, canvas, mediation and hiding, one row per screen.
#include "app/core/BaseCommand.hpp"

#include <string_view>

namespace app {

class BaseView;

enum class DirectScreen { DesignedForFamilies, Privacy, EmailFail, EmailSent, Language, Count };

enum class DirectCanvasStep {
    None,
    OverlayOrError, // screen-space overlay, or the canvas error when there is no canvas
    LookUpCamera,   // looks up the scene camera and changes nothing
};

enum class DirectHideStep {
    DisableCanvasThenDestroy,
    DestroyThenRelease, // not found: warning and Fail
    LanguageHide,       // then opens the start menu on the first hide ever
};

struct DirectScreenRow {
    std::string_view name;
    std::string_view templatePath;
    std::string_view showCommand;
    std::string_view hideCommand;
    std::string_view loadError;
    bool setPositionAgain;
    DirectCanvasStep canvasStep;
    std::string_view canvasError;
    // The view this screen mediates, or null when the object has none of the expected class.
    BaseView* (*findView)(engine::SceneObject&);
    // Logged when the view cannot be mediated; `awakeErrorWithoutBinder` also when no binder.
    std::string_view awakeError;
    bool awakeErrorWithoutBinder;
    std::string_view showEnd; // empty: no final line
    DirectHideStep hide;
    std::string_view hideNotFound;
    std::string_view hideEnd;
};

const DirectScreenRow& DirectScreenRowOf(DirectScreen screen);

void RunDirectShow(DirectScreen screen, BaseCommand& command);
void RunDirectHide(DirectScreen screen, BaseCommand& command);

template <DirectScreen S> class DirectShowCommand : public BaseCommand {
  public:
    void Execute() override { RunDirectShow(S, *this); }
};

template <DirectScreen S> class DirectHideCommand : public BaseCommand {
  public:
    void Execute() override { RunDirectHide(S, *this); }
};

using UIDesignedForFamiliesShowCommand = DirectShowCommand<DirectScreen::DesignedForFamilies>;
using UIDesignedForFamiliesHideCommand = DirectHideCommand<DirectScreen::DesignedForFamilies>;
using UIPrivacyShowCommand = DirectShowCommand<DirectScreen::Privacy>;
using UIPrivacyHideCommand = DirectHideCommand<DirectScreen::Privacy>;
using UIEmailFailShowCommand = DirectShowCommand<DirectScreen::EmailFail>;
using UIEmailFailHideCommand = DirectHideCommand<DirectScreen::EmailFail>;
using UIEmailSentShowCommand = DirectShowCommand<DirectScreen::EmailSent>;
using UIEmailSentHideCommand = DirectHideCommand<DirectScreen::EmailSent>;
using UILanguageShowCommand = DirectShowCommand<DirectScreen::Language>;
using UILanguageHideCommand = DirectHideCommand<DirectScreen::Language>;

// NOTE: the two model-carrying screens' commands are in PopUpCommands.hpp.

} // namespace app
