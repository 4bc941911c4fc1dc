#pragma once
// The log's rich-text mark-up (<color=red>, <size=14>, <b>, nested) made fit for where a line
// goes: terminal colours and bold for a terminal, plain text for files and pipes. Anything that
// only looks like a tag ("a < b", "<3", unknown names) stays text.
#include <string>
#include <string_view>

namespace engine::LogMarkup {

// Colour names: black, red, green, yellow, blue, magenta, cyan, white, grey, orange and #RRGGBB;
// an unknown colour keeps the one around it. Sizes have no terminal form and are dropped.
std::string ToTerminal(std::string_view text);
std::string Strip(std::string_view text);

} // namespace engine::LogMarkup
