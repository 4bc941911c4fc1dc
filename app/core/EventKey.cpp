/*
 * Interns text keys in one process-wide table, so that equal texts share an id and a key holds a
 * number instead of a string.
 */
#include "app/core/EventKey.hpp"

#include <deque>
#include <unordered_map>

namespace app {
namespace {

// Every text key seen in this process; ids are never reused.
struct TextKeys {
    // A deque does not move its strings when it grows at the end, so the views in ids stay valid.
    std::deque<std::string> texts;
    std::unordered_map<std::string_view, uint32_t> ids;
};

TextKeys& Keys() {
    static TextKeys keys;
    return keys;
}

} // namespace

EventKey::EventKey(std::string_view text) : kind_(Kind::Text) {
    TextKeys& keys = Keys();
    if (auto it = keys.ids.find(text); it != keys.ids.end()) {
        id_ = it->second;
        return;
    }
    // The id is the index the text is about to get, which lets Text read it back directly.
    id_ = static_cast<uint32_t>(keys.texts.size());
    keys.ids.emplace(keys.texts.emplace_back(text), id_);
}

std::string_view EventKey::Text() const {
    return kind_ == Kind::Text ? std::string_view(Keys().texts[id_]) : std::string_view();
}

std::string_view EventKey::Name() const {
    switch (kind_) {
    case Kind::Global:
        return EventGlobalName(Global());
    case Kind::Text:
        return Text();
    case Kind::Context:
        return "ContextStart";
    }
    return {};
}

} // namespace app
