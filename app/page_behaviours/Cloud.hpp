#pragma once
// A cloud drifting sideways: past a limit it moves to the other side and fades in again once it
// is in the middle half. Its position is kept under its object's name for the whole process, so
// a page shown again has its clouds where they were.
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Image.hpp"

#include <string>
#include <unordered_map>

namespace app {

class Cloud : public engine::Component {
  public:
    float limitCoord = 0;
    float speed = 0;
    bool move = true;
    engine::Ref<engine::RectTransform> rtr;
    engine::Ref<engine::Image> img;
    // Last position of every cloud by object name; clouds of one name share it.
    static inline std::unordered_map<std::string, engine::Vec2> positions;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Vec2* stored_ = nullptr; // this cloud's entry of `positions`
};

} // namespace app
