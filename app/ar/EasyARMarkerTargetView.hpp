#pragma once
// The view on the target set's root: makes one image target per page from its template and the
// target file names, attaches them all to the image tracker it receives over the bus, and clears
// the content placed under them.
#include "app/ar/ImageTrackerBehaviour.hpp"
#include "app/core/BaseMediator.hpp"
#include "app/core/BaseView.hpp"
#include "app/core/EventDispatcher.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/scene/Ref.hpp"

#include <memory>
#include <string>
#include <vector>

namespace app {

class EasyARMarkerTargetView : public BaseView {
  public:
    std::shared_ptr<engine::ObjectTemplate> imageTargetPrefab;
    std::vector<std::string> markersPaths{"pack1/ARmerker0.etd", "pack1/game_sound.etd"};
    std::string packPathFormat_1 = "pack1/marker0{0:D2}.etd";
    int pack1Count = 17;
    std::string packPathFormat_2 = "pack2/Brightmoor_markers_{0:D2}.etd";
    int pack2Count = 18;
    engine::Ref<ImageTrackerBehaviour> imageTracker;

    void LoadView();
    void RemoveView();
    void OnImageTrackerCreated(const EventRecord& eventData);
    void OnClearARContent();

    // "{0}" and "{0:Dn}" in `pattern` replaced by `number` (at least n digits, n at most
    // MaxPathWidth).
    static std::string FormatPath(std::string_view pattern, int number);
    // NOTE: both come from a template; a book has a few dozen pages, never millions.
    static constexpr int MaxPackCount = 1000;
    static constexpr int MaxPathWidth = 16;

  private:
    void AddTarget(const std::string& path);
};

class EasyARMarkerTargetMediator : public BaseMediator {
  public:
    EasyARMarkerTargetView* view = nullptr;
    void OnRegister() override;
    void OnRemove() override;
};

} // namespace app
