/*
 * Turns marked-up text into styled runs in two passes. The first collects the well-formed tags and
 * pairs each closing tag with the innermost open one; the second cuts the text at the paired tags
 * and keeps a stack of styles. Two passes are needed because an opening tag counts only once its
 * closing tag has been found.
 */
#include "engine/ui/RichText.hpp"

#include <charconv>
#include <cstdlib>

namespace engine {
namespace {

enum class TagKind { Bold, Italic, Size, Color };

// A well-formed tag found in the text; it stays literal text unless pairing sets `effective`.
struct Tag {
    size_t begin = 0, end = 0; // the tag's characters, '<' to '>' inclusive
    TagKind kind = TagKind::Bold;
    bool close = false;
    float size = 0;
    Color color{};
    bool effective = false;
};

// Accepts the value bare or in matching quotes. Without an alpha pair, alpha stays 1: #FF0000
// gives 1, 0, 0, 1.
bool ParseHexColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') {
        return false;
    }
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        unsigned value = 0;
        auto [p, ec] = std::from_chars(v.data() + 1 + i, v.data() + 3 + i, value, 16);
        // Both digits must be consumed: "1G" parses as 1 but stops early, so it is refused.
        if (ec != std::errc() || p != v.data() + 3 + i) {
            return false;
        }
        c[i / 2] = static_cast<float>(value) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Takes the characters between '<' and '>' and returns false for whatever is to stay text. Closing
// tags, and b and i, must have no '=', so "b=1" and "/size=3" fail.
bool ParseTag(std::string_view body, Tag& tag) {
    tag.close = !body.empty() && body[0] == '/';
    if (tag.close) {
        body.remove_prefix(1);
    }
    std::string_view name = body.substr(0, body.find('='));
    std::string_view value = name.size() < body.size() ? body.substr(name.size() + 1) : "";
    bool hasValue = name.size() < body.size();
    if (name == "b" || name == "i") {
        tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
        return !hasValue;
    }
    if (name == "size") {
        tag.kind = TagKind::Size;
        if (tag.close) {
            return !hasValue;
        }
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), tag.size);
        // The whole value must be a number above zero, so "size=12px" and "size=" fail.
        return ec == std::errc() && p == value.data() + value.size() && tag.size > 0;
    }
    if (name == "color") {
        tag.kind = TagKind::Color;
        return tag.close ? !hasValue : ParseHexColor(value, tag.color);
    }
    return false;
}

} // namespace

void ParseRichText(std::string_view text, const TextStyle& base, bool richText,
                   std::vector<TextRun>& out) {
    out.clear();
    TextRun plain;
    plain.bold = base.bold;
    plain.italic = base.italic;
    plain.size = base.size;
    if (!richText) {
        if (!text.empty()) {
            plain.text = std::string(text);
            out.push_back(std::move(plain));
        }
        return;
    }

    std::vector<Tag> tags;
    std::vector<size_t> open;
    // After a refused tag the search resumes one character on, not past the '>'. In "1 < 2
    // <b>x</b>" the first '<' reaches to the '>' of <b> and fails, yet <b> itself is still found.
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        size_t close = text.find('>', at + 1);
        if (close == std::string_view::npos) {
            break;
        }
        Tag tag;
        tag.begin = at;
        tag.end = close + 1;
        if (!ParseTag(text.substr(at + 1, close - at - 1), tag)) {
            continue;
        }
        if (!tag.close) {
            // `open` holds indices rather than pointers, since `tags` may reallocate as it grows.
            open.push_back(tags.size());
        } else if (!open.empty() && tags[open.back()].kind == tag.kind) {
            // Only the innermost open tag can be closed. In "<b>x<i>y</b>" the unclosed <i> is on
            // top, so </b> matches nothing and all three tags stay text.
            tags[open.back()].effective = true;
            tag.effective = true;
            open.pop_back();
        }
        tags.push_back(tag);
        at = close;
    }

    std::vector<TextRun> styles{plain};
    size_t from = 0;
    // Emits the text from `from` up to `to` in the current style, joining it to the previous run
    // if the styles are equal: "a<b></b>c" gives one run, "ac".
    auto flush = [&](size_t to) {
        if (to > from) {
            const TextRun& s = styles.back();
            if (!out.empty() && out.back().bold == s.bold && out.back().italic == s.italic &&
                out.back().size == s.size && out.back().hasColor == s.hasColor &&
                out.back().color == s.color) {
                out.back().text.append(text.substr(from, to - from));
            } else {
                TextRun run = s;
                run.text = std::string(text.substr(from, to - from));
                out.push_back(std::move(run));
            }
        }
    };
    for (const Tag& tag : tags) {
        if (!tag.effective) {
            continue;
        }
        // The text before the tag must go out before the style stack changes; moving `from` past
        // the tag then drops its characters.
        flush(tag.begin);
        from = tag.end;
        if (tag.close) {
            // Paired tags nest properly, so this removes the style its opening tag pushed and
            // never the base style.
            styles.pop_back();
            continue;
        }
        TextRun s = styles.back();
        switch (tag.kind) {
        case TagKind::Bold:
            s.bold = true;
            break;
        case TagKind::Italic:
            s.italic = true;
            break;
        case TagKind::Size:
            s.size = tag.size;
            break;
        case TagKind::Color:
            s.hasColor = true;
            s.color = tag.color;
            break;
        }
        styles.push_back(s);
    }
    flush(text.size());
}

} // namespace engine
