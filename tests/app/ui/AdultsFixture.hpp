#pragma once
// The screen context with what the adults' corner needs around it: a listening camera (so
// interface sounds play and can be checked), configured links and store, and shortcuts to show
// a screen and take its view.
#include "app/sound/SFXManager.hpp"
#include "app/ui/OutsideLinks.hpp"
#include "device/browser/Browser.hpp"
#include "device/browser/UrlOpener.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/platform/Config.hpp"
#include "engine/render/Camera.hpp"

#include "tests/app/ui/ScreenFixture.hpp"

#include <string>
#include <vector>

namespace uitest {

class AdultsTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine::SceneObject* camera = world.CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<engine::AudioListener>();
        auto& config = world.GetService<engine::Config>();
        config.SetDefault(device::Browser::StoreSetting, "https://store.example/");
        config.SetDefault(std::string(app::OutsideLinks::ClientSite.setting),
                          "https://client.example/home");
        config.SetDefault(std::string(app::OutsideLinks::PrivacyPolicy.setting),
                          "https://client.example/privacy-policy");
        config.SetDefault(std::string(app::OutsideLinks::PublisherSite.setting),
                          "https://publisher.example/");
        config.SetDefault(std::string(app::OutsideLinks::PackageIdentifier.setting),
                          "org.example.book");
        Step();
    }

    // Raises the show event and steps once, so the view has registered; its view.
    template <typename V> V* Show(app::EventGlobal show, std::string_view name) {
        Raise(show);
        Step();
        engine::SceneObject* screen = world.Find(name);
        return screen ? screen->GetComponent<V>() : nullptr;
    }
    template <typename V> V* ViewOf(std::string_view name) {
        engine::SceneObject* screen = world.Find(name);
        return screen && !screen->MarkedForDestroy() ? screen->GetComponent<V>() : nullptr;
    }
    const std::vector<std::string>& Opened() {
        return world.GetService<device::UrlOpener>().Opened();
    }
    // The last `n` effects started, oldest first, by sound key ("exit_button").
    static std::vector<std::string> LastPlayed(size_t n) {
        const auto& started = app::SFXManager::Instance().sfxEfectstarted;
        std::vector<std::string> names;
        for (size_t i = started.size() > n ? started.size() - n : 0; i < started.size(); ++i) {
            const std::string& path = started[i].name;
            names.push_back(path.substr(path.find('/') + 1));
        }
        return names;
    }
    static std::string LastPlayed() {
        auto last = LastPlayed(1);
        return last.empty() ? std::string() : last[0];
    }
};

} // namespace uitest
