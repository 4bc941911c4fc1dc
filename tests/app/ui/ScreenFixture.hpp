#pragma once
// A running application context for screen tests: the binding table installed, no start-up
// road (the debug start runs instead), the shipped templates. Records the events raised.
#include "app/core/AppDataModel.hpp"
#include "app/core/EventDispatcher.hpp"
#include "app/core/MainContextInput.hpp"
#include "app/core/MainContextView.hpp"
#include "app/core/MainScene.hpp"
#include "app/core/StartupCommands.hpp"
#include "engine/scene/World.hpp"

#include "tests/support/HeadlessWorld.hpp"

#include <string>
#include <vector>

namespace uitest {

inline std::vector<app::EventKey> raised;

inline void Record(const app::EventRecord& r) {
    raised.push_back(r.key);
}

class ScreenTest : public pbtest::WorldTest {
  protected:
    void SetUp() override {
        raised.clear();
        // NOTE: after the root is made: its world's context starts the class-wide fields afresh.
        app::BuildMainScene(world);
        app::AppLoadCommand::isNormalStart = false;
        Step(2);
        headless.log.Clear();
    }
    void TearDown() override { app::AppLoadCommand::isNormalStart = true; }

    app::EventDispatcher& Bus() {
        return *app::MainContextView::instance->context->GetDispatcher();
    }
    void Raise(app::EventGlobal e) { Bus().Dispatch(e); }
    template <typename T> void Raise(app::EventGlobal e, T payload) { Bus().Dispatch(e, payload); }
    void Watch(std::initializer_list<app::EventGlobal> events) {
        for (app::EventGlobal e : events) {
            Bus().AddListener(e, &Record);
        }
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (engine::SceneObject* root : world.RootObjects()) {
            n += root->Name() == name && !root->MarkedForDestroy() ? 1 : 0;
        }
        return n;
    }
    bool Logged(std::string_view text) const { return headless.log.Contains(text); }
};

} // namespace uitest
