#pragma once
// The screens' mediators: one row per mediator (what OnRegister, OnRemove and the back handler
// do, and the lines they log), one template that walks its row. The mediator of a view class V
// is ScreenMediator<V, its row>.
#include "app/core/BaseMediator.hpp"

#include <string_view>

namespace app {

enum class MediatorId {
    AndroidExitPopUp,
    Instructions,
    ConnectionLostPopUp,
    Credits,
    DesignedForFamilies,
    Hint,
    InteractiveHint,
    LoadingScreen,
    PopUp,
    Privacy,
    RatePopUp,
    SBNPopUp,
    Settings,
    StartMenu,
    UpdatePopUp,
    WarningPopUp,
    HUD,
    Email,
    ParentGate,
    SharePopUp,
    Language,
    EmailFail,
    EmailSent,
    ScreenShot,
    Count
};

enum class BackStep {
    Base, // BaseMediator's handler
    Nothing,
    NamedOnBack, // logs "<text form> onAppBackButton", then view->OnBack()
    EngineError, // "HUD onAppBackButton" straight to the platform log as an error
    QuitWithHUD, // as EngineError, then quits when "UICanvasHUD" exists
    ViewBack,    // view->onAppBackButton()
};

struct MediatorRow {
    std::string_view name;
    std::string_view preRegisterLog;
    std::string_view registerLog;
    bool loadOnRegister;
    std::string_view removeLog;
    bool removeOnRemove;
    BackStep back;
};

const MediatorRow& MediatorRowOf(MediatorId id);

// The parts of a mediator's work that do not depend on the view class.
void LogIfAny(std::string_view text);
void MediatorBackPrologue(const BaseMediator& mediator, const MediatorRow& row);

template <typename V, MediatorId M> class ScreenMediator : public BaseMediator {
  public:
    V* view = nullptr;

    void PreRegister() override { LogIfAny(Row().preRegisterLog); }
    void OnRegister() override {
        LogIfAny(Row().registerLog);
        if (Row().loadOnRegister && view) {
            view->LoadView();
        }
    }
    void OnRemove() override {
        LogIfAny(Row().removeLog);
        if (Row().removeOnRemove && view) {
            view->RemoveView();
        }
    }
    void onAppBackButton() override {
        switch (Row().back) {
        case BackStep::Base:
            BaseMediator::onAppBackButton();
            return;
        case BackStep::NamedOnBack:
            MediatorBackPrologue(*this, Row());
            if constexpr (requires(V & v) { v.OnBack(); }) {
                if (view) {
                    view->OnBack();
                }
            }
            return;
        case BackStep::ViewBack:
            if constexpr (requires(V & v) { v.onAppBackButton(); }) {
                if (view) {
                    view->onAppBackButton();
                }
            }
            return;
        case BackStep::EngineError:
        case BackStep::QuitWithHUD:
            MediatorBackPrologue(*this, Row());
            return;
        case BackStep::Nothing:
            return;
        }
    }

    static const MediatorRow& Row() { return MediatorRowOf(M); }
};

} // namespace app
