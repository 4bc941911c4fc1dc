/*
 * Keeps one state per permission name, made when the name is first requested or denied; a name
 * without a state counts as granted. The constructor turns the configured list into standing
 * denials. Request records each call and then settles the answer from the state.
 */
#include "device/permissions/Permissions.hpp"

#include "engine/platform/Config.hpp"

#include <algorithm>

namespace device {

Permissions::Permissions(engine::World& world) {
    std::string denied = world.GetService<engine::Config>().GetString(DeniedSetting);
    size_t start = 0;
    // "camera, storage" gives "camera" from 0 to 6, then " storage" from 7 to 15, trimmed below;
    // start is then 16 and the loop ends. Blank pieces are skipped.
    while (start <= denied.size()) {
        size_t end = std::min(denied.find(',', start), denied.size());
        std::string_view name = std::string_view(denied).substr(start, end - start);
        size_t first = name.find_first_not_of(' ');
        if (first != std::string_view::npos) {
            SetDenied(name.substr(first, name.find_last_not_of(' ') - first + 1), true);
        }
        start = end + 1;
    }
}

Permissions::State& Permissions::At(std::string_view name) {
    auto it = states_.find(name);
    if (it == states_.end()) {
        it = states_.emplace(std::string(name), State{}).first;
    }
    return it->second;
}

bool Permissions::IsGranted(std::string_view name) const {
    auto it = states_.find(name);
    return it == states_.end() || it->second.granted;
}

bool Permissions::Request(std::string_view name) {
    requests_.emplace_back(name);
    State& s = At(name);
    if (s.denied) {
        return false;
    }
    // Standing denials return above and leave this count alone. After DenyNext(name, 2) two
    // requests are refused and the third grants; until then IsGranted answers false.
    if (s.denyNext > 0) {
        --s.denyNext;
        return false;
    }
    s.granted = true;
    return true;
}

void Permissions::SetDenied(std::string_view name, bool denied) {
    State& s = At(name);
    s.denied = denied;
    s.granted = !denied && s.denyNext == 0;
}

void Permissions::DenyNext(std::string_view name, int requests) {
    State& s = At(name);
    // A negative count becomes 0, which lifts refusals still pending.
    s.denyNext = std::max(requests, 0);
    s.granted = !s.denied && s.denyNext == 0;
}

void Permissions::DeclareKeys() {
    engine::Config::Declare(DeniedSetting, engine::ConfigType::Text);
}

} // namespace device
