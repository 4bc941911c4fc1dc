#pragma once
// Loads the scene of a found page and places it on the page: the template chosen by the target's
// name, loaded over frames, put under a new "ARContent" object on the target at the page's offset.
// A loss of the same target during the load ends it with nothing placed. Pooled: one object
// serves many page visits and keeps its offset table.
#include "app/ar/ImageTargetController.hpp"
#include "app/core/BaseCommand.hpp"
#include "engine/assets/LoadRequest.hpp"
#include "engine/assets/ObjectTemplate.hpp"
#include "engine/base/Math.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Ref.hpp"

#include <map>
#include <memory>
#include <string>

namespace app {

class EasyARLoadARContentCommand : public BaseCommand {
  public:
    std::map<std::string, engine::Vec3, std::less<>> positionDict;
    bool isStop = false;
    engine::Ref<ImageTargetController> imageTargetController;
    std::shared_ptr<engine::LoadRequest<engine::ObjectTemplate>> loadAsync;
    static inline engine::Ref<ImageTargetController> lastTarget;

    void Execute() override;
    engine::Routine loadFromResourcesFolder(engine::Ref<ImageTargetController> ARMarkerTargets);
    engine::Vec3 GetLocalPosition(std::string_view markerName);
    void OnTargetLost(const EventRecord& eventData);
};

} // namespace app
