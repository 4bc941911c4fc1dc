#pragma once
// A running application context with the AR camera and the 37 targets, on a copy of the shipped
// templates (tests add templates of their own to the copy). Targets are found and lost by hand,
// standing in for the camera.
#include "app/ar/EasyARMarkerTargetView.hpp"
#include "app/ar/ImageTargetController.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "engine/assets/Assets.hpp"
#include "tests/support/HeadlessWorld.hpp"
#include "tests/support/TempFolder.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace artest {

// Every event raised, with the name of the target it carried.
struct Raised {
    app::EventKey key;
    std::string target;
    long frame;
};
inline std::vector<Raised> raised;

inline void Record(const app::EventRecord& r) {
    auto* t = r.data.Get<app::ImageTargetController>();
    long frame = engine::World::Current() ? engine::World::Current()->GetTime().frameCount : -1;
    raised.push_back({r.key, t ? t->TargetName() : std::string(), frame});
}

class ARContextTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        raised.clear();
        namespace fs = std::filesystem;
        fs::path from = fs::path(PB_SOURCE_DIR) / "assets" / "Resources" / "Prefabs";
        fs::create_directories(root / "Resources" / "Prefabs");
        fs::create_directories(root / "book");
        fs::copy(from / "EasyAR", root / "Resources" / "Prefabs" / "EasyAR",
                 fs::copy_options::recursive);
        fs::copy(from / "ARContent", root / "Resources" / "Prefabs" / "ARContent",
                 fs::copy_options::recursive);
        // What the page scenes' templates name: pictures, materials, sounds, songs, sprites.
        for (const char* folder : {"Textures", "Materials", "Sounds", "Songs", "UI"}) {
            fs::copy(fs::path(PB_SOURCE_DIR) / "assets" / "Resources" / folder,
                     root / "Resources" / folder, fs::copy_options::recursive);
        }
        fs::copy(fs::path(PB_SOURCE_DIR) / "assets" / "book" / "pack1" / "ARmerker0.png",
                 root / "book" / "ARmerker0.png");
        world.GetService<engine::Assets>().SetRoot(root.Path());
    }

    // Starts the context and runs its start-up sequence.
    void StartApp() {
        app::BuildMainScene(world);
        Step(3);
        for (app::EventKey key :
             {app::EventGlobal::E_EasyARImageTargetFound, app::EventGlobal::E_EasyARImageTargetLost,
              app::EventGlobal::E_EasyARImageTrackerCreated,
              app::EventGlobal::E_ClearEasyARTargets}) {
            Bus().AddListener(key, &Record);
        }
    }

    void WriteTemplate(const std::string& path, const std::string& json) {
        std::filesystem::path file = root / "Resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }

    app::EventDispatcher& Bus() {
        return *app::MainContextView::instance->context->GetDispatcher();
    }

    std::vector<app::ImageTargetController*> Targets() {
        engine::SceneObject* set = world.FindIncludingInactive("ARMarkerTargets");
        return set ? set->GetComponentsInChildren<app::ImageTargetController>(true)
                   : std::vector<app::ImageTargetController*>{};
    }
    app::ImageTargetController* Target(std::string_view name) {
        for (auto* t : Targets()) {
            if (t->TargetName() == name) {
                return t;
            }
        }
        return nullptr;
    }
    int Count(app::EventGlobal key) {
        int n = 0;
        for (const Raised& r : raised) {
            n += r.key == app::EventKey(key) ? 1 : 0;
        }
        return n;
    }

    pbtest::TempFolder root;
};

} // namespace artest
