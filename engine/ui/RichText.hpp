#pragma once
// Mark-up in UI texts: <b>, <i>, <size=N> and <color=#RRGGBB> or <color=#RRGGBBAA>, nested.
// A tag that is unknown, malformed, closes something else or is never closed is shown as text.
#include "engine/base/Math.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    float size = 14;
    bool hasColor = false; // else the text's own colour
    Color color{};
    bool operator==(const TextRun&) const = default;
};

struct TextStyle {
    bool bold = false;
    bool italic = false;
    float size = 14;
};

// Splits `text` into runs of one style each; empty runs are dropped. Without rich text the
// whole text is one run.
void ParseRichText(std::string_view text, const TextStyle& base, bool richText,
                   std::vector<TextRun>& out);

} // namespace engine
