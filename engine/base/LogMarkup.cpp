#include "engine/base/LogMarkup.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace engine::LogMarkup {
namespace {

enum class Kind { Bold, Colour, Size };

struct Tag {
    Kind kind;
    bool closing = false;
    std::string_view value; // the colour or size
    size_t length = 0;      // of the whole tag, brackets included
};

// The tag at the start of `text`, if it is one of ours.
std::optional<Tag> ReadTag(std::string_view text) {
    if (text.size() < 3 || text[0] != '<') {
        return std::nullopt;
    }
    size_t end = text.find('>');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view inside = text.substr(1, end - 1);
    Tag tag{Kind::Bold, false, {}, end + 1};
    if (inside.starts_with('/')) {
        tag.closing = true;
        inside.remove_prefix(1);
    }
    size_t eq = inside.find('=');
    std::string_view name = inside.substr(0, eq);
    if (eq != std::string_view::npos) {
        if (tag.closing) {
            return std::nullopt;
        }
        tag.value = inside.substr(eq + 1);
    }
    if (name == "b") {
        tag.kind = Kind::Bold;
        return eq == std::string_view::npos ? std::optional(tag) : std::nullopt;
    }
    if (name == "color" || name == "size") {
        tag.kind = name == "color" ? Kind::Colour : Kind::Size;
        // NOTE: an opening tag needs its value; a closing one has none.
        return tag.closing || !tag.value.empty() ? std::optional(tag) : std::nullopt;
    }
    return std::nullopt;
}

// The terminal's foreground sequence for a colour, empty when it has none.
std::string ColourCode(std::string_view colour) {
    struct Named {
        std::string_view name;
        std::string_view code;
    };
    static constexpr std::array<Named, 11> names{{{"black", "30"},
                                                  {"red", "31"},
                                                  {"green", "32"},
                                                  {"yellow", "33"},
                                                  {"blue", "34"},
                                                  {"magenta", "35"},
                                                  {"cyan", "36"},
                                                  {"white", "37"},
                                                  {"grey", "90"},
                                                  {"gray", "90"},
                                                  {"orange", "38;5;208"}}};
    for (const Named& n : names) {
        if (n.name == colour) {
            return std::string(n.code);
        }
    }
    if (colour.size() == 7 && colour[0] == '#') {
        std::string code = "38;2";
        for (size_t i = 1; i < 7; i += 2) {
            unsigned value = 0;
            auto [end, ec] = std::from_chars(colour.data() + i, colour.data() + i + 2, value, 16);
            if (ec != std::errc{} || end != colour.data() + i + 2) {
                return {};
            }
            code += ";" + std::to_string(value);
        }
        return code;
    }
    return {};
}

struct Style {
    Kind kind;
    std::string code; // bold: "1"; colour: its code, empty for an unknown one; size: empty
};

// The whole state after a change: reset, then what is still open (the innermost colour wins).
std::string Sequence(const std::vector<Style>& open) {
    std::string out = "\x1b[0";
    bool bold = false;
    std::string colour;
    for (const Style& s : open) {
        bold = bold || s.kind == Kind::Bold;
        if (s.kind == Kind::Colour && !s.code.empty()) {
            colour = s.code;
        }
    }
    if (bold) {
        out += ";1";
    }
    if (!colour.empty()) {
        out += ";" + colour;
    }
    return out + "m";
}

std::string Convert(std::string_view text, bool terminal) {
    std::string out;
    out.reserve(text.size() + 16);
    std::vector<Style> open;
    const std::string plain = "\x1b[0m";
    std::string shown = plain;
    for (size_t i = 0; i < text.size();) {
        std::optional<Tag> tag = text[i] == '<' ? ReadTag(text.substr(i)) : std::nullopt;
        if (!tag) {
            out += text[i++];
            continue;
        }
        i += tag->length;
        if (tag->closing) {
            // NOTE: a closing tag ends the innermost open one of its kind and any opened inside
            // it; one with nothing to close is dropped.
            size_t at = open.size();
            while (at > 0 && open[at - 1].kind != tag->kind) {
                --at;
            }
            if (at == 0) {
                continue;
            }
            open.resize(at - 1);
        } else {
            open.push_back({tag->kind, tag->kind == Kind::Bold     ? std::string("1")
                                       : tag->kind == Kind::Colour ? ColourCode(tag->value)
                                                                   : std::string()});
        }
        if (terminal) {
            if (std::string sequence = Sequence(open); sequence != shown) {
                out += sequence;
                shown = std::move(sequence);
            }
        }
    }
    if (terminal && shown != plain) {
        out += plain;
    }
    return out;
}

} // namespace

std::string ToTerminal(std::string_view text) {
    return Convert(text, true);
}

std::string Strip(std::string_view text) {
    return Convert(text, false);
}

} // namespace engine::LogMarkup
