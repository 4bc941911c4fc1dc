#pragma once
// A template control: when the button on its object is clicked it plays `sound` (a key of the
// sound registry; none when empty) and raises the events named in `events`, in order, without
// data, on the context's bus. Screens use it for the controls whose events no view raises (the
// way to the parent gate, the language choice, the book, the privacy notice, the start menu from
// the camera view, the notices' OK). A name that is no event is logged when the control starts
// and skipped.
//
//   {"type": "EventButton", "fields": {"events": ["E_LanguageShow"], "sound": "main_button"}}
#include "app/core/EventGlobal.hpp"
#include "engine/scene/Component.hpp"

#include <string>
#include <vector>

namespace app {

class EventButton : public engine::Component {
  public:
    std::vector<std::string> events;
    std::string sound;

    // Plays the sound and raises the events now, as a click does.
    void Raise();
    const std::vector<EventGlobal>& Events() const { return parsed_; }

  protected:
    void Start() override;

  private:
    std::vector<EventGlobal> parsed_;
};

} // namespace app
