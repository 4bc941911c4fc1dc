#pragma once
// A template control that raises an event: on an object with a button, each click plays
// `sound` (a key of the sound registry; none when empty) and raises `eventName`, an event of
// the vocabulary ("E_LanguageShow"), on the running context's bus.
#include "app/core/EventGlobal.hpp"
#include "engine/scene/Component.hpp"

#include <optional>
#include <string>

namespace app {

class EventButton : public engine::Component {
  public:
    std::string eventName;
    std::string sound;

    void OnClick();

  protected:
    void Awake() override;

  private:
    std::optional<EventGlobal> event_;
};

} // namespace app
