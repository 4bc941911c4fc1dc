#include "app/photo/ShareCommand.hpp"

#include "app/core/Log.hpp"
#include "app/photo/RegisterTypes.hpp"
#include "app/photo/ScreenshotModel.hpp"
#include "device/share/ShareSheet.hpp"
#include "engine/scene/World.hpp"

namespace app {
namespace {} // namespace

void photo::RegisterShareCommand() {
    CommandRegistry::Register<ShareCommand>("ShareCommand");
}

void ShareCommand::Execute() {
    device::ShareRequest request;
    // NOTE: the path is handed over as it is; the sheet says so when a choice cannot use it.
    request.files.push_back(ScreenshotModel::PhotoPath);
    if (!ScreenshotModel::Text.empty()) {
        request.text = ScreenshotModel::Text;
    }
    world->GetService<device::ShareSheet>().Open(std::move(request));
    Log::Write("ShareCommand");
}

} // namespace app
