#pragma once
// A world with the network service and the commands' binder, a real HTTPS server on 127.0.0.1
// and the client trusting only the test authority; the data folder is a temporary one.
#include "app/core/CommandBinder.hpp"
#include "app/core/CoroutineExecutor.hpp"
#include "app/core/InjectionBinder.hpp"
#include "app/net/NetworkService.hpp"
#include "device/http/HttpClient.hpp"
#include "engine/platform/Application.hpp"
#include "engine/platform/Config.hpp"
#include "engine/platform/UserFolders.hpp"

#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestHttpsServer.hpp"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace nettest {

inline const std::string Token = "0123456789abcdef0123456789abcdef";

class NetTest : public pbtest::WorldTest, protected pbtest::TestSite {
  protected:
    app::InjectionBinder injector{&world};
    app::CommandBinder commands{&injector};

    void SetUp() override {
        auto& config = world.GetService<engine::Config>();
        config.SetDefault(device::HttpClient::CaFileSetting, authority.CertificateFile());
        config.SetDefault("email.host", "127.0.0.1");
        config.SetDefault("email.port", std::to_string(server.Port()));
        config.SetDefault("email.apiToken", Token);
        world.SetService<engine::UserFolders>(
            std::make_unique<engine::UserFolders>(folder / "data", folder / "config"));
        injector.Bind<app::IExecutor, app::CoroutineExecutor>();
        injector.Bind<app::INetworkService, app::NetworkService>();
    }
    app::NetworkService& Service() {
        return static_cast<app::NetworkService&>(*injector.Get<app::INetworkService>());
    }
    // Steps frames until `done` holds; false when the cap is reached first.
    bool StepUntil(const std::function<bool()>& done, int cap = 2000000) {
        for (int i = 0; i < cap && !done(); ++i) {
            Step();
        }
        return done();
    }
    // Lets the worker threads finish, then one frame hands their outcomes over.
    void FinishBackground() {
        world.GetService<device::HttpClient>().WaitForBackground();
        Step();
    }
    bool LogMentions(const std::string& text) const {
        return pbtest::AnyLineHolds(headless.log, text);
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

} // namespace nettest
