#pragma once
// The two message screens' commands: each show command makes its screen (first among the roots,
// drawn over everything), mediates its view at once and hands it the request the event
// carries; the message pop-up's hide command removes the first one found. The floating warning
// removes itself when its fade ends.
//
//   dispatcher->Dispatch(EventGlobal::E_ShowWarning, WarningPopUpModel("No connection"));
#include "app/core/BaseCommand.hpp"

namespace app {

class UIPopUpShowCommand : public BaseCommand {
  public:
    void Execute() override;
};

class UIWarningShowCommand : public BaseCommand {
  public:
    void Execute() override;
};

class UIPopUpHideCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
