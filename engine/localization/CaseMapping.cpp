/*
 * Upper-cases UTF-8 text with ICU while copying mark-up tags unchanged, and counts letters.
 * ToUpper cuts the text at each tag and sends the pieces between them through AppendUpper, which
 * share one case map and one output string.
 */
#include "engine/localization/CaseMapping.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace engine {
namespace {

struct CloseMap {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

void AppendUpper(UCaseMap* map, std::string_view part, std::string& out) {
    if (part.empty()) {
        return;
    }
    size_t at = out.size();
    // NOTE: upper case grows a text by at most three times (ΐ to three letters).
    out.resize(at + part.size() * 3 + 4);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToUpper(map, out.data() + at, static_cast<int32_t>(out.size() - at),
                                     part.data(), static_cast<int32_t>(part.size()), &status);
    // If ICU fails, the piece is kept in its original case, so no text is lost.
    if (U_FAILURE(status) || n < 0) {
        out.resize(at);
        out.append(part);
        return;
    }
    out.resize(at + static_cast<size_t>(n));
}

} // namespace

std::string ToUpper(std::string_view utf8, std::string_view language) {
    std::string locale(language);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values.
    std::transform(locale.begin(), locale.end(), locale.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CloseMap> map(ucasemap_open(locale.c_str(), 0, &status));
    if (U_FAILURE(status)) {
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size());
    // Start of the text not yet copied to the output.
    size_t plain = 0;
    for (size_t open = utf8.find('<'); open != std::string_view::npos;) {
        size_t close = utf8.find_first_of("<>", open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        // In "a<<b>c" the search moves on to the second '<', so "a<" is upper-cased as text, "<b>"
        // is copied, and the result is "A<<b>C".
        if (utf8[close] == '<') { // the first '<' is text, not a tag
            open = close;
            continue;
        }
        AppendUpper(map.get(), utf8.substr(plain, open - plain), out);
        out.append(utf8.substr(open, close + 1 - open));
        plain = close + 1;
        open = utf8.find('<', plain);
    }
    // Also covers a '<' that is never closed, which is treated as ordinary text.
    AppendUpper(map.get(), utf8.substr(plain), out);
    return out;
}

size_t CountLetters(std::string_view utf8) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto n = static_cast<int32_t>(utf8.size());
    size_t letters = 0;
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        // Moves i past the whole character and sets c negative for malformed bytes, which are then
        // not counted.
        U8_NEXT(s, i, n, c);
        letters += c >= 0 && u_isalpha(c) ? 1 : 0;
    }
    return letters;
}

} // namespace engine
