#pragma once
// Sends a SendEmailModel to the support web service as one HTTPS GET. The request waits on a
// worker thread (up to the configured time-out, 50 s by default); the outcome is logged and
// handed to the model on the main thread, and the command stays retained until then.
#include "app/core/BaseCommand.hpp"
#include "app/net/SendEmailModel.hpp"

namespace app {

class SendEmailCommand : public BaseCommand {
  public:
    void Execute() override;
    void Send(SendEmailModel model);
};

} // namespace app
