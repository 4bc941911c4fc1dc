#pragma once
// Opens web pages and store links with the desktop's URL opener, started without a shell.
// Only http, https and market links go out; a market link becomes the configured store web
// address followed by what comes after "market://", and is refused when none is configured.
// Under tests links are recorded and nothing is launched.
// A world service: world.GetService<device::Browser>().
#include "engine/base/Result.hpp"
#include "engine/scene/World.hpp"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace device {

class Browser : public engine::Service {
  public:
    // Configuration keys: the opener program (default "xdg-open") and the store web address.
    static constexpr const char *OpenerSetting = "browser.opener";
    static constexpr const char *StoreSetting = "browser.storeWebAddress";

    explicit Browser(engine::World &world);
    ~Browser() override;
    Browser(const Browser &) = delete;
    Browser &operator=(const Browser &) = delete;

    engine::Status OpenURL(std::string_view url);

    // The link that goes out for `url`, or why it may not.
    static engine::Result<std::string> MapLink(std::string_view url,
                                               std::string_view storeWebAddress);

    // Recording: links are kept in Opened() and nothing starts. On by default under tests.
    void SetRecording(bool on) { recording_ = on; }
    bool Recording() const { return recording_; }
    // Every link handed out (or recorded), after mapping.
    const std::vector<std::string> &Opened() const { return opened_; }

    // Waits until the openers started so far have exited.
    void WaitForOpeners();

  private:
    engine::Status Launch(const std::string &link);
    void ReapOpeners();

    engine::World &world_;
    bool recording_;
    std::vector<std::string> opened_;
    std::vector<pid_t> openers_;
};

} // namespace device
