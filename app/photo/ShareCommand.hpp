#pragma once
// Hands the current photo's file and the share text to the share sheet; the user's choice there
// is not waited for.
#include "app/core/BaseCommand.hpp"

namespace app {

class ShareCommand : public BaseCommand {
  public:
    void Execute() override;
};

} // namespace app
