#pragma once
// Opens web pages and store links through the world's UrlOpener. Only http, https and market
// links go out; a market link becomes the configured store web address followed by what comes
// after "market://", and is refused when none is configured.
// A world service: world.GetService<device::Browser>().
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <string>
#include <string_view>

namespace device {

class Browser : public engine::Service {
  public:
    // Configuration key: the store web address market links go to.
    static constexpr const char* StoreSetting = "browser.storeWebAddress";
    // Declares the configuration keys it reads (device::RegisterTypes).
    static void DeclareKeys();

    explicit Browser(engine::World& world) : world_(world) {}

    engine::Status OpenURL(std::string_view url);

    // The link that goes out for `url`, or why it may not.
    static engine::Result<std::string> MapLink(std::string_view url,
                                               std::string_view storeWebAddress);

  private:
    engine::World& world_;
};

} // namespace device
