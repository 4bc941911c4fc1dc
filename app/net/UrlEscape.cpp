/*
 * Percent-encodes text for addresses and masks secrets before an address is logged. EscapeString,
 * EscapeUriString and BuildQuery share the character tests and AppendEscaped, while MaskAddress
 * first applies MaskSecret and then goes through the query pair by pair.
 */
#include "app/net/UrlEscape.hpp"

#include "engine/platform/Config.hpp"

namespace app {
namespace {

constexpr char Hex[] = "0123456789ABCDEF";
constexpr size_t EscapeTreshold = 256;

// NOTE: by hand, not <cctype>: the answer must not depend on the locale.
bool AsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool AsciiHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool Unreserved(unsigned char c) {
    return AsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool Reserved(unsigned char c) {
    return std::string_view(":/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

void AppendEscaped(std::string& out, unsigned char c) {
    // The high four bits give the first digit and the low four the second: 0xE9 gives 14 and 9, so
    // "%E9".
    out += '%';
    out += Hex[c >> 4];
    out += Hex[c & 15];
}

void EscapePiece(std::string& out, std::string_view piece) {
    for (char ch : piece) {
        // Plain char may be signed; without the cast a non-ASCII byte could become a negative
        // index into Hex.
        auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            AppendEscaped(out, c);
        }
    }
}

} // namespace

std::string EscapeString(std::string_view originalString) {
    std::string out;
    // In the worst case each byte becomes three characters.
    out.reserve(originalString.size() * 3);
    // NOTE: bytes are encoded one by one, so cutting the text into pieces changes nothing.
    for (size_t at = 0; at < originalString.size(); at += EscapeTreshold) {
        EscapePiece(out, originalString.substr(at, EscapeTreshold));
    }
    return out;
}

std::string EscapeUriString(std::string_view address) {
    std::string out;
    out.reserve(address.size());
    for (size_t i = 0; i < address.size(); ++i) {
        auto c = static_cast<unsigned char>(address[i]);
        // A "%" counts as an escape only with two hex digits after it: "%41" stays, while "%4" at
        // the end becomes "%254".
        const bool escaped = c == '%' && i + 2 < address.size() && AsciiHex(address[i + 1]) &&
                             AsciiHex(address[i + 2]);
        if (Unreserved(c) || Reserved(c) || escaped) {
            out += address[i];
        } else {
            AppendEscaped(out, c);
        }
    }
    return out;
}

std::string BuildQuery(const NetworkHeaders& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        out += out.empty() ? "?" : "&";
        out += EscapeString(key) + "=" + EscapeString(value);
    }
    return out;
}

std::string MaskSecret(std::string_view text, std::string_view secret) {
    std::string out(text);
    if (secret.empty()) {
        return out;
    }
    // The search resumes after the three stars, so a secret that itself contains "*" cannot match
    // its own replacement forever.
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3)) {
        out.replace(at, secret.size(), "***");
    }
    return out;
}

std::string MaskAddress(std::string_view address, std::string_view secret) {
    std::string out = MaskSecret(address, secret);
    const size_t query = out.find('?');
    if (query == std::string::npos) {
        return out;
    }
    for (size_t start = query + 1; start < out.size();) {
        size_t end = out.find_first_of("&#", start);
        end = end == std::string::npos ? out.size() : end;
        const size_t eq = out.find('=', start);
        // The "=" found may belong to a later pair, hence the test against end; an empty value is
        // left as it is.
        if (eq != std::string::npos && eq < end &&
            engine::Config::IsSecret(out.substr(start, eq - start)) && end > eq + 1) {
            out.replace(eq + 1, end - eq - 1, "***");
            // The replacement changes the length, so end is moved to just after the stars. In
            // "?token=abcde&x=1" eq is 6 and end drops from 12 to 10, again the place of "&".
            end = eq + 4;
        }
        // A "#" starts the fragment, which is not part of the query.
        if (end >= out.size() || out[end] == '#') {
            break;
        }
        start = end + 1;
    }
    return out;
}

} // namespace app
