/*
 * Turns a found page into a placed scene, in a coroutine that can span several frames. Execute
 * records the target, retains the command and starts the routine, which picks a template by the
 * target's name, starts two loads and waits for them. Meanwhile a lost event for that target sets
 * isStop, which is read once the loads are over. The routine then builds ARContent under the
 * target and puts the instance on it. isStop, loadAsync and the target are members, so one command
 * object can serve only one load at a time.
 */
#include "app/ar/EasyARLoadARContentCommand.hpp"

#include "app/ar/ARPageScene.hpp"
#include "app/ar/IGameSpeed.hpp"
#include "app/ar/RegisterTypes.hpp"
#include "app/core/IExecutor.hpp"
#include "app/core/MainContextView.hpp"
#include "app/ui/RateUsModel.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/platform/Config.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <array>
#include <cstdio>

namespace app {

namespace {

struct PageOffset {
    std::string_view target;
    float d; // the content sits at (0, -d, 0) on the page
};

// One row per page, in the table's column order.
constexpr std::array<PageOffset, 37> PageOffsets{{
    {"ARmerker0", 0},
    {"game_sound", 0.3f},
    {"marker001", 0.11f},
    {"marker002", 0.8f},
    {"marker003", 0.3f},
    {"marker004", 0.15f},
    {"marker005", 0.55f},
    {"marker006", 0.4f},
    {"marker007", 0.25f},
    {"marker008", 0},
    {"marker009", 0.11f},
    {"marker010", 0.15f},
    {"marker011", 0.24f},
    {"marker012", 0.35f},
    {"marker013", 0.35f},
    {"marker014", 0.47f},
    {"marker015", 0.13f},
    {"marker016", 0.23f},
    {"marker017", 0.29f},
    {"Brightmoor_markers_01", 0.41f},
    {"Brightmoor_markers_02", 0.57f},
    {"Brightmoor_markers_03", 0.57f},
    {"Brightmoor_markers_04", 0.45f},
    {"Brightmoor_markers_05", 0.8f},
    {"Brightmoor_markers_06", 0.42f},
    {"Brightmoor_markers_07", 0.83f},
    {"Brightmoor_markers_08", 0.29f},
    {"Brightmoor_markers_09", 0.65f},
    {"Brightmoor_markers_10", 0.3f},
    {"Brightmoor_markers_11", 0.5f},
    {"Brightmoor_markers_12", 0.45f},
    {"Brightmoor_markers_13", 0.55f},
    {"Brightmoor_markers_14", 0.27f},
    {"Brightmoor_markers_15", 0.5f},
    {"Brightmoor_markers_16", 0.5f},
    {"Brightmoor_markers_17", 0.4f},
    {"Brightmoor_markers_18", 0.55f},
}};

constexpr std::string_view DefaultTemplate = "Prefabs/ARContent/ARPoster";
// A template that stands in for every page's own when configured (--page-scene).
constexpr std::string_view PageSceneSetting = "ar.pageScene";
// The target's name is appended to this folder; a page without such a template just gets no extra
// object.
constexpr std::string_view ExtraTemplateFolder = "Prefabs/ARContent/RuneHUD/";

// The first game on `object` or its active descendants that offers its speed.
IGameSpeed* FindGame(engine::SceneObject& object) {
    for (engine::Component* c : object.GetComponentsInChildren<engine::Component>()) {
        // Type() may be null, hence the first test; the type name picks the game, and the cast
        // then makes sure that it offers its speed.
        if (c->Type() && c->Type()->name == "SantaGame") {
            if (auto* game = dynamic_cast<IGameSpeed*>(c)) {
                return game;
            }
        }
    }
    return nullptr;
}

std::string ProgressText(float progress) {
    char buf[32];
    // %g drops trailing zeros, so a half prints as 0.5 and a finished load as 1; its six
    // significant digits fit the buffer with room to spare.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(progress));
    return buf;
}

} // namespace

void ar::RegisterEasyARLoadARContentCommand() {
    engine::Config::Declare(std::string(PageSceneSetting), engine::ConfigType::Text);
    CommandRegistry::Register<EasyARLoadARContentCommand>("EasyARLoadARContentCommand");
}

void EasyARLoadARContentCommand::Execute() {
    ImageTargetController* target = eventData.data.Get<ImageTargetController>();
    if (!target || !Executer || !world) {
        engine::PlatformLog::Error("ARMarkerTargets ERROR");
    } else {
        lastTarget = target;
        // Keeps the command in use after Execute returns, because the routine goes on using its
        // members; each way out of the routine therefore ends in Release or Fail.
        Retain();
        imageTargetController = target;
        Executer->Execute(loadFromResourcesFolder(imageTargetController));
    }
    engine::PlatformLog::Info("LoadARContentCommand End");
}

engine::Routine EasyARLoadARContentCommand::loadFromResourcesFolder(
    engine::Ref<ImageTargetController> ARMarkerTargets) {
    std::string path(DefaultTemplate);
    engine::Vec3 scale{1, 1, 1};
    engine::Vec3 offset{};
    // Copied before the first wait, since the target may be gone by the time the name is used
    // again.
    std::string name = ARMarkerTargets ? ARMarkerTargets->TargetName() : std::string();
    if (name.find("game_sound") != std::string::npos) {
        path = "Prefabs/ARContent/ARPoster_TAC";
    }
    // The tests look for a substring and later ones win: Brightmoor_markers_03 gets this template,
    // and a configured scene would replace it in turn.
    if (name.find("Brightmoor_markers") != std::string::npos) {
        path = "Prefabs/ARContent/Brumlefjell";
    }
    // NOTE: so a page scene can be tried on any page (the headless demo of the engine's pieces).
    const std::string chosenScene = world->GetService<engine::Config>().GetString(PageSceneSetting);
    if (!chosenScene.empty()) {
        path = chosenScene;
    }
    offset = GetLocalPosition(name);
    isStop = false;
    // Listening starts before the loads and ends right after them, so a loss is noted only while
    // there is a load to cancel.
    MainContextView::AddListenerStrangeEvent(EventGlobal::E_EasyARImageTargetLost, this,
                                             &EasyARLoadARContentCommand::OnTargetLost);
    engine::Assets& assets = world->GetService<engine::Assets>();
    // Both requests are made before the first wait, so neither load has to finish before the other
    // can start.
    loadAsync = assets.LoadAsync<engine::ObjectTemplate>(path);
    auto extra = assets.LoadAsync<engine::ObjectTemplate>(std::string(ExtraTemplateFolder) + name);
    // With a configured scene, path equals it and this is skipped; with none, chosenScene is empty
    // while path is not.
    if (path != chosenScene) {
        // NOTE: the page's own scene is made at once with the content, so that the page 17 rule
        // below finds its game; its song and pictures are read meanwhile, off the main thread.
        assets.PrepareTemplateAssets(std::string(ARPageScene::DefaultFolder) + name);
    }
    co_await engine::WaitFor(*extra);

    while (!loadAsync->IsDone()) {
        engine::PlatformLog::Info("Load Progress: " + ProgressText(loadAsync->Progress()));
        co_await engine::NextFrame();
    }
    MainContextView::RemoveListenerStrangeEvent(EventGlobal::E_EasyARImageTargetLost, this,
                                                &EasyARLoadARContentCommand::OnTargetLost);
    if (isStop) {
        Fail();
        co_return;
    }
    std::shared_ptr<engine::ObjectTemplate> loaded = loadAsync->Asset();
    if (!loaded) {
        engine::PlatformLog::Error("Resources.Load  prefab == NULL " + path);
        Release();
        co_return;
    }
    ImageTargetController* target = ARMarkerTargets.Get();
    if (!target) {
        // NOTE: the target went away while its page was loading; there is nothing to place on.
        engine::PlatformLog::Error("ARMarkerTargets ERROR");
        Release();
        co_return;
    }
    engine::SceneObject* content = world->CreateObject("ARContent");
    // Attached to the target before the template is instantiated, because ARPageScene looks up
    // through its parents for the target whose name selects the page's scene.
    content->SetParent(&target->Object(), false);
    content->GetTransform().localScale = {1, 1, 1};
    content->GetTransform().localPosition = {};
    content->GetTransform().localRotation = engine::Quat::Identity();

    engine::SceneObject* instance = engine::Instantiate(*world, *loaded, content);
    if (instance) {
        instance->GetTransform().localScale = scale;
        instance->GetTransform().localPosition = offset;
        instance->GetTransform().localRotation = engine::Quat::Identity();
        instance->SetName(name);
        RateUsModel::PageSceneShown();
    }
    if (extra->IsDone() && extra->Asset()) {
        if (engine::SceneObject* hud = engine::Instantiate(*world, *extra->Asset())) {
            // The extra object is made without a parent, so it takes over the overall scale of
            // ARContent to match the size of the page content.
            hud->GetTransform().localScale = content->GetTransform().LossyScale();
        }
    }
    if (instance && name.find("marker017") != std::string::npos) {
        // The page 17 scene is set to three times its normal scale, and its game's speed is
        // tripled with it: a speed of 2 becomes 6.
        instance->GetTransform().localScale = {3, 3, 3};
        if (IGameSpeed* game = FindGame(*instance)) {
            game->SetSpeed(game->GetSpeed() * 3);
        }
    }
    Release();
}

engine::Vec3 EasyARLoadARContentCommand::GetLocalPosition(std::string_view markerName) {
    // Filled on first use and kept with the command. The lookup needs the exact name: marker017
    // gives (0, -0.29, 0), while a name not in the table gives a zero offset.
    if (positionDict.empty()) {
        for (const PageOffset& row : PageOffsets) {
            positionDict.emplace(std::string(row.target), engine::Vec3{0, -row.d, 0});
        }
    }
    auto it = positionDict.find(markerName);
    return it == positionDict.end() ? engine::Vec3{} : it->second;
}

void EasyARLoadARContentCommand::OnTargetLost(const EventRecord& eventData) {
    ImageTargetController* lost = eventData.data.Get<ImageTargetController>();
    // A loss that names another target is ignored; one that names none counts as a loss of this
    // page.
    if (lost && lost != imageTargetController.Get()) {
        return;
    }
    isStop = true;
}

} // namespace app
