/*
 * Parses JSON in two passes: a plain scan of brackets that refuses excess depth, then nlohmann's
 * SAX parser feeding a DOM builder that checks values before it stores them. Both public parse
 * functions share one template and differ only in the document type. A handler stops the parse by
 * returning false with its reason left in problem, which Parse turns into the Error text;
 * exceptions thrown while parsing become Errors too.
 */
#include "engine/base/JsonText.hpp"

#include <cmath>
#include <vector>

namespace engine {
namespace {

struct TextPosition {
    size_t line = 1, column = 1;
};

TextPosition PositionOf(std::string_view text, size_t offset) {
    TextPosition p;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

std::string Where(std::string_view origin, TextPosition p) {
    return std::string(origin) + ": line " + std::to_string(p.line) + ", column " +
           std::to_string(p.column) + ": ";
}

// The offset at which nesting first passes the limit, if it does. Runs before the parser so
// that a hostile file is refused with its position before any document is built.
std::optional<size_t> TooDeep(std::string_view text, int maxDepth) {
    // Bracket kinds are not matched and depth may fall below zero; the parser refuses such text
    // afterwards.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// The DOM builder with the limits checked as values arrive.
template <typename J> class LimitedSax : public nlohmann::detail::json_sax_dom_parser<J> {
    using Base = nlohmann::detail::json_sax_dom_parser<J>;

  public:
    // The false tells the base not to throw on errors. The methods below hide the base's rather
    // than override them: sax_parse is a template on the handler's type, so they are reached only
    // because Parse passes a LimitedSax pointer.
    LimitedSax(J& root, const JsonLimits& limits) : Base(root, false), limits_(limits) {}

    std::string problem;
    size_t problemAt = std::string::npos;

    bool number_float(typename J::number_float_t v, const typename J::string_t& s) {
        if (!std::isfinite(v)) {
            return Refuse("a number out of range");
        }
        return Count() && Base::number_float(v, s);
    }
    bool number_integer(typename J::number_integer_t v) {
        return Count() && Base::number_integer(v);
    }
    bool number_unsigned(typename J::number_unsigned_t v) {
        return Count() && Base::number_unsigned(v);
    }
    bool boolean(bool v) { return Count() && Base::boolean(v); }
    bool null() { return Count() && Base::null(); }
    bool string(typename J::string_t& v) { return Sized(v) && Count() && Base::string(v); }
    bool binary(typename J::binary_t& v) { return Count() && Base::binary(v); }
    // A key is checked for size but not counted, since the value that follows it counts as the
    // member.
    bool key(typename J::string_t& v) { return Sized(v) && Base::key(v); }
    // In each handler the check stands before the base call, so a refused value never reaches the
    // document.
    bool start_object(std::size_t n) { return Open() && Base::start_object(n); }
    bool start_array(std::size_t n) { return Open() && Base::start_array(n); }
    bool end_object() { return Close() && Base::end_object(); }
    bool end_array() { return Close() && Base::end_array(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) {
        if (problem.empty()) {
            problem = Reason(ex.what());
            // The parser's position counts the bytes read, including the offending one, so the
            // offset is one less; 0 stays 0.
            problemAt = position > 0 ? position - 1 : 0;
        }
        return false;
    }

  private:
    // Held by reference: the limits must outlive the parse.
    const JsonLimits& limits_;
    // A stack of member counts, the innermost open container last. The first entry is for the root
    // value itself and is never popped in balanced input.
    std::vector<size_t> counts_{0};

    // Returns false so that a handler can pass the result straight on and end the parse. problemAt
    // stays npos, so Parse reports a limit with the origin but no line.
    bool Refuse(std::string why) {
        problem = std::move(why);
        return false;
    }
    bool Count() {
        if (++counts_.back() > limits_.maxElements) {
            return Refuse("more than " + std::to_string(limits_.maxElements) +
                          " members in one object or array");
        }
        return true;
    }
    bool Sized(const typename J::string_t& v) {
        if (v.size() > limits_.maxString) {
            return Refuse("a string longer than " + std::to_string(limits_.maxString) + " bytes");
        }
        return true;
    }
    bool Open() {
        // The new container is first counted as a member of its parent, before its own count is
        // pushed.
        if (!Count()) {
            return false;
        }
        // The size is one more than the number of open containers. With maxDepth 2 the third
        // opening finds 3 entries and is refused, the same bound that TooDeep applies.
        if (static_cast<int>(counts_.size()) > limits_.maxDepth) {
            return Refuse("nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
        }
        counts_.push_back(0);
        return true;
    }
    bool Close() {
        counts_.pop_back();
        return true;
    }

    // "[json.exception.parse_error.101] parse error at line 2, column 5: syntax error while
    // parsing value - invalid literal; last read: 'x'" -> "syntax error while parsing value -
    // invalid literal". NOTE: what was last read may be a secret, so it is not repeated.
    static std::string Reason(std::string what) {
        // The order of the cuts matters: "parse error" starts the text only once the bracketed
        // prefix is gone, and the first ": " after that ends the position, which Where writes
        // anew.
        if (size_t close = what.find("] "); what.starts_with("[json.") && close != what.npos) {
            what.erase(0, close + 2);
        }
        if (size_t colon = what.find(": "); what.starts_with("parse error") && colon != what.npos) {
            what.erase(0, colon + 2);
        }
        if (size_t last = what.find("; last read"); last != what.npos) {
            what.erase(last);
        }
        return what;
    }
};

template <typename J>
Result<J> Parse(std::string_view text, std::string_view origin, const JsonLimits& limits) {
    if (std::optional<size_t> at = TooDeep(text, limits.maxDepth)) {
        return Error{Where(origin, PositionOf(text, *at)) + "nested deeper than " +
                     std::to_string(limits.maxDepth) + " levels"};
    }
    J root;
    LimitedSax<J> sax(root, limits);
    bool ok = false;
    try {
        // The final true asks for strict parsing: anything but white space after the root value is
        // an error.
        ok = J::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json,
                          true);
    } catch (const std::exception& e) {
        return Error{std::string(origin) + ": " + e.what()};
    }
    if (!ok) {
        // The fallback serves a parse that stopped without any handler leaving a reason.
        std::string why = sax.problem.empty() ? "not valid JSON" : sax.problem;
        if (sax.problemAt != std::string::npos) {
            return Error{Where(origin, PositionOf(text, sax.problemAt)) + why};
        }
        return Error{std::string(origin) + ": " + why};
    }
    return root;
}

} // namespace

Result<nlohmann::json> ParseJson(std::string_view text, std::string_view origin,
                                 const JsonLimits& limits) {
    return Parse<nlohmann::json>(text, origin, limits);
}

// Keeps object members in the order of the text, where ParseJson's document type sorts them by
// key.
Result<nlohmann::ordered_json> ParseOrderedJson(std::string_view text, std::string_view origin,
                                                const JsonLimits& limits) {
    return Parse<nlohmann::ordered_json>(text, origin, limits);
}

Result<nlohmann::json> ReadJsonFile(const std::filesystem::path& file, FileKind kind,
                                    const JsonLimits& limits) {
    auto bytes = ReadOutsideFile(file, kind);
    if (!bytes) {
        return Error{bytes.ErrorText()};
    }
    // The path serves as the origin, so parse errors name the file.
    return ParseJson(*bytes, file.string(), limits);
}

} // namespace engine
