#pragma once
// Opens the publisher's web site; bound to E_OpenISBNwww, which only a passed parent gate
// raises.
#include "app/core/BaseCommand.hpp"

namespace app {

class ISBNPopUpWWWCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
