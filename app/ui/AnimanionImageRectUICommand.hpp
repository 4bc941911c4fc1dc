#pragma once
// Turns an AnimanionImageRectUIModel into the tweens of its animation form: kills what runs on
// the element, sets the start values at once, starts one or two tweens and hangs the completion
// step on one of them. Pooled: `data` is the latest request; each completion keeps its own.
#include "app/core/BaseCommand.hpp"
#include "app/ui/AnimanionImageRectUIModel.hpp"

#include <memory>
#include <string>

namespace engine {
class Transform;
}

namespace app {

class AnimanionImageRectUICommand : public BaseCommand {
  public:
    std::shared_ptr<AnimanionImageRectUIModel> data;

    void Execute() override;

    // Names the element by its ancestors, for log lines.
    static std::string getParentName(const engine::Transform* child, const std::string& names);
    static std::string getParentName(const engine::RectTransform* child, const std::string& names);

  private:
    void PreProcessAnimator();
    static void PostProcessAnimator(const std::shared_ptr<AnimanionImageRectUIModel>& request);
    // Show and Hide: the form of the request's type, from the table of forms.
    void Animate();
};

} // namespace app
