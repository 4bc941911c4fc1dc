// Percent-encoding of query values and addresses, and the masking of secrets in logged ones.
#include "app/net/UrlEscape.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The oracle: code points encoded to UTF-8 here, kept when they are one of the 66 unreserved
// characters, else written byte by byte as %XX with printf.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes carry 5 and 6 bits. For U+017C the upper bits are 5, giving C5, and the lower
        // six are 3C, giving BC: the %C5%BC expected for ż below.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Four bytes carry 3, 6, 6 and 6 bits. U+1F43B gives F0, 9F, 90 and BB, the bear in the
        // table of cases below.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string OracleEscape(const std::vector<char32_t>& text) {
    const std::string unreserved =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string out;
    for (char32_t cp : text) {
        // The range check has to come first, because the cast keeps only the low byte: U+0141
        // would turn into 41, the letter A, and pass as unreserved.
        if (cp < 0x80 && unreserved.find(static_cast<char>(cp)) != std::string::npos) {
            out += static_cast<char>(cp);
            continue;
        }
        std::string bytes;
        AppendUtf8(bytes, cp);
        // The bytes are read as unsigned char. Where char is signed, C5 would otherwise widen to a
        // negative int and print as FFFFFFC5, which does not fit piece: a percent sign, two digits
        // and the terminator.
        for (unsigned char b : bytes) {
            char piece[4];
            std::snprintf(piece, sizeof piece, "%%%02X", b);
            out += piece;
        }
    }
    return out;
}

char32_t RandomCodePoint(std::mt19937& rng) {
    // Weighted towards what people type: ASCII with its punctuation, Polish letters, emoji.
    static const std::vector<std::pair<char32_t, char32_t>> ranges = {
        {0x20, 0x7E},     {0x00, 0x1F},     {0xA0, 0xFF},       {0x104, 0x17C},     {0x370, 0x3FF},
        {0x4E00, 0x9FFF}, {0xE000, 0xF8FF}, {0x1F300, 0x1FAFF}, {0x10000, 0x10FFFF}};
    // One weight per range, in the same order, since the picked index is used on ranges. They add
    // up to 100, so each reads as a percentage. No range touches the surrogates D800 to DFFF,
    // which have no valid UTF-8 form.
    static const std::vector<int> weights = {40, 3, 8, 12, 5, 8, 2, 15, 7};
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    const auto& [lo, hi] = ranges[pick(rng)];
    return std::uniform_int_distribution<char32_t>(lo, hi)(rng);
}

TEST(UrlEscapeTest, EscapeStringAgreesWithAnIndependentEncoderOnRandomTexts) {
    // The fixed seed repeats the same texts on each run with the same standard library, so the
    // case number in a failure is enough to find the text again.
    std::mt19937 rng(20240519);
    std::uniform_int_distribution<int> length(0, 700); // crosses the 256-character pieces
    for (int n = 0; n < 3000; ++n) {
        std::vector<char32_t> text(static_cast<size_t>(length(rng)));
        for (char32_t& cp : text) {
            cp = RandomCodePoint(rng);
        }
        std::string utf8;
        for (char32_t cp : text) {
            AppendUtf8(utf8, cp);
        }
        // Both sides come from the same code points: the function under test gets them as UTF-8,
        // the oracle as numbers. The assertion ends the test at the first mismatch instead of
        // reporting up to 3000 long texts.
        ASSERT_EQ(app::EscapeString(utf8), OracleEscape(text)) << "case " << n;
    }
}

TEST(UrlEscapeTest, EscapeStringOfWhatReadersType) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"&=?#+%\"'", "%26%3D%3F%23%2B%25%22%27"},
        {"zażółć gęślą jaźń", "za%C5%BC%C3%B3%C5%82%C4%87%20g%C4%99%C5%9Bl%C4%85%20ja%C5%BA%C5%84"},
        {"🐻", "%F0%9F%90%BB"},
        {"line\nbreak", "line%0Abreak"},
        {std::string(300, 'x') + "&", std::string(300, 'x') + "%26"},
    };
    // The 300 letters put the ampersand at index 300, past the first piece of 256, so a character
    // that needs escaping is also met in a later piece.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(app::EscapeString(text), expected) << text;
    }
}

TEST(UrlEscapeTest, QueriesKeepTheirOrderAndEscapeBothSides) {
    EXPECT_EQ(app::BuildQuery({}), "");
    EXPECT_EQ(app::BuildQuery({{"a", "1 2"}, {"b", "x&y"}}), "?a=1%202&b=x%26y");
    // A repeated name stays twice and in its place, and an empty value still gets its equals sign;
    // sorting the pairs or keeping them in a map would break this.
    EXPECT_EQ(app::BuildQuery({{"z", "1"}, {"a=b", ""}, {"z", "2"}}), "?z=1&a%3Db=&z=2");
}

TEST(UrlEscapeTest, AddressesKeepTheirReservedCharactersAndEscapes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://h.example/a/b?c=d&e=f#g", "https://h.example/a/b?c=d&e=f#g"},
        {"https://h.example/a b/ż", "https://h.example/a%20b/%C5%BC"},
        {"https://h.example/already%20escaped", "https://h.example/already%20escaped"},
        {"https://h.example/100%", "https://h.example/100%25"},
        {"https://h.example/\"<x>\"", "https://h.example/%22%3Cx%3E%22"},
    };
    for (const auto& [address, expected] : cases) {
        // A percent sign with two hexadecimal digits after it counts as an escape and stays, while
        // the lone one in "100%" becomes %25. EscapeString differs here: it escapes every reserved
        // character, the percent sign included.
        EXPECT_EQ(app::EscapeUriString(address), expected) << address;
    }
}

TEST(UrlEscapeTest, SecretsAreMaskedInAddresses) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://h/p?api_token=" + token + "&email=a", "https://h/p?api_token=***&email=a"},
        {"https://h/p?email=a&api_token=" + token, "https://h/p?email=a&api_token=***"},
        {"https://h/p?key=abc&password=x#frag", "https://h/p?key=***&password=***#frag"},
        {"https://h/" + token + "/x", "https://h/***/x"},
        {"https://h/p?message=" + token, "https://h/p?message=***"},
        {"https://h/p?api_token=&a=1", "https://h/p?api_token=&a=1"},
        {"https://h/p", "https://h/p"},
    };
    for (const auto& [address, expected] : cases) {
        // Masking works in two ways. Values under names such as key and password are hidden
        // whatever they hold, as with abc and x, and the token itself is hidden wherever it
        // stands, even in the path or under message. An empty value stays empty, and a fragment is
        // kept.
        EXPECT_EQ(app::MaskAddress(address, token), expected) << address;
    }
}

} // namespace
