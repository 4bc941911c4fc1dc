#pragma once
// Upper-casing by the rules of Unicode for a language ("ß" becomes "SS", "ł" becomes "Ł"),
// through ICU. Mark-up tags ("<size=60>", "<b>") keep their case, so rich text stays rich.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// `language` is a code such as "PL" or "cs"; an unknown one gets the rules shared by all.
std::string ToUpper(std::string_view utf8, std::string_view language);
// How many letters (of any script) a text holds; symbols, digits and marks are not letters.
size_t CountLetters(std::string_view utf8);

} // namespace engine
