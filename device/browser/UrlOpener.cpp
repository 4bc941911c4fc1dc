#include "device/browser/UrlOpener.hpp"

#include "engine/platform/Config.hpp"

namespace device {

engine::Status UrlOpener::Open(const std::string& link) {
    opened_.push_back(link);
    return engine::Status::Success();
}

engine::Status DesktopUrlOpener::Open(const std::string& link) {
    std::string opener = world_.GetService<engine::Config>().GetString(OpenerSetting, "xdg-open");
    // NOTE: an argument vector, no shell: nothing in the link is ever interpreted.
    if (engine::Status started = openers_.Start({opener, link}); !started) {
        return engine::Error{"browser: " + started.ErrorText()};
    }
    opened_.push_back(link);
    return engine::Status::Success();
}

void DesktopUrlOpener::DeclareKeys() {
    engine::Config::Declare(OpenerSetting, engine::ConfigType::Text, "xdg-open");
}

} // namespace device
