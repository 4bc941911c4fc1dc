#pragma once
// The key of an event: an EventGlobal value, a text, or the context's own start event. An
// EventGlobal value and a text never match each other, even when the text is the value's name.
// Texts are interned when the key is made, so comparing and looking up keys never reads text:
// keep a text key as a member rather than building it for every dispatch.
#include "app/core/EventGlobal.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

class EventKey {
  public:
    enum class Kind : uint8_t { Global, Text, Context };

    constexpr EventKey() = default;
    constexpr EventKey(EventGlobal value) : id_(static_cast<uint32_t>(value)) {}
    EventKey(std::string_view text);
    EventKey(const char* text) : EventKey(std::string_view(text)) {}
    EventKey(const std::string& text) : EventKey(std::string_view(text)) {}

    // The event a context raises when it launches; no application key equals it.
    static constexpr EventKey ContextStart() { return EventKey(Kind::Context, 0); }

    constexpr Kind GetKind() const { return kind_; }
    constexpr bool IsText() const { return kind_ == Kind::Text; }
    constexpr bool IsGlobal() const { return kind_ == Kind::Global; }
    constexpr EventGlobal Global() const { return static_cast<EventGlobal>(id_); }
    // The key's text; empty for non-text keys.
    std::string_view Text() const;
    // "E_AppBackButton", a text key's text, or "ContextStart".
    std::string_view Name() const;

    // Dense index for per-key tables: events, then context keys, then texts; -1 for an
    // EventGlobal value outside the enumeration.
    constexpr int32_t Slot() const {
        switch (kind_) {
        case Kind::Global:
            return id_ < static_cast<uint32_t>(EventGlobalCount) ? static_cast<int32_t>(id_) : -1;
        case Kind::Context:
            return EventGlobalCount + static_cast<int32_t>(id_);
        case Kind::Text:
            return EventGlobalCount + ContextKeys + static_cast<int32_t>(id_);
        }
        return -1;
    }

    constexpr bool operator==(const EventKey&) const = default;

  private:
    static constexpr int32_t ContextKeys = 1;
    constexpr EventKey(Kind kind, uint32_t id) : kind_(kind), id_(id) {}

    Kind kind_ = Kind::Global;
    uint32_t id_ = 0;
};

} // namespace app
