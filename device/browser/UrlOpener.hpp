#pragma once
// What hands a checked link to the desktop. A world service the program gives its world:
//
//   world.SetService<device::UrlOpener>(std::make_unique<device::DesktopUrlOpener>(world));
//
// A world given none gets this base, which keeps the links it is handed and starts nothing, so
// no test or tool ever opens a browser.
#include "engine/base/Result.hpp"
#include "engine/platform/ChildProcesses.hpp"
#include "engine/scene/World.hpp"

#include <string>
#include <vector>

namespace device {

class UrlOpener : public engine::Service {
  public:
    explicit UrlOpener(engine::World&) {}
    UrlOpener() = default;

    virtual engine::Status Open(const std::string& link);
    // Every link handed over so far, in order.
    const std::vector<std::string>& Opened() const { return opened_; }

  protected:
    std::vector<std::string> opened_;
};

// Starts the desktop's URL opener (configurable, "xdg-open" by default) without a shell, the
// link as its one argument.
class DesktopUrlOpener final : public UrlOpener {
  public:
    static constexpr const char* OpenerSetting = "browser.opener";
    // Declares the configuration keys it reads (device::RegisterTypes).
    static void DeclareKeys();

    explicit DesktopUrlOpener(engine::World& world) : world_(world) {}

    engine::Status Open(const std::string& link) override;
    // Waits until the openers started so far have exited.
    void WaitForOpeners() { openers_.WaitAll(); }

  private:
    engine::World& world_;
    engine::ChildProcesses openers_;
};

} // namespace device
