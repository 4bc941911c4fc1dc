/*
 * Runs a table of marked-up log lines through both LogMarkup functions, one giving terminal
 * escapes and the other bare text. Each row holds one input and its two expected results, with
 * Escapes expanding the short spelling of the terminal column.
 */
#include "engine/base/LogMarkup.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* markup;
    const char* terminal;
    const char* plain;
};

// "\x1b[" escapes are spelled ~ here to keep the table readable.
std::string Escapes(std::string text) {
    // The inserted text is two characters long, so the search resumes just behind it.
    for (size_t at = text.find('~'); at != std::string::npos; at = text.find('~', at + 2)) {
        text.replace(at, 1, "\x1b[");
    }
    return text;
}

TEST(LogMarkupTest, TerminalColoursAndPlainText) {
    // Each escape starts with a reset and restates the whole style, so closing an inner tag
    // repeats the outer one: bold inside red is 0;1;31, and its end gives 0;31 again. Size tags
    // and unknown colours vanish without an escape. Closing an outer tag early ends the inner one
    // too, and a style left open is reset at the end.
    const Case cases[] = {
        {"plain text", "plain text", "plain text"},
        {"<b>bold</b> after", "~0;1mbold~0m after", "bold after"},
        {"<color=red>red</color>", "~0;31mred~0m", "red"},
        {"<size=14>big</size>", "big", "big"},
        // The back-key line: colour outermost, then size, then bold.
        {"<color=red><size=14><b>Escape Key EVENT</b></size></color>",
         "~0;31m~0;1;31mEscape Key EVENT~0;31m~0m", "Escape Key EVENT"},
        {"<color=green>g <color=#ff8000>o</color> g</color>",
         "~0;32mg ~0;38;2;255;128;0mo~0;32m g~0m", "g o g"},
        {"<color=chartreuse>x</color>", "x", "x"},
        {"<b>never closed", "~0;1mnever closed~0m", "never closed"},
        {"closed </b>never opened", "closed never opened", "closed never opened"},
        {"<b><color=red>crossed</b> rest</color>", "~0;1m~0;1;31mcrossed~0m rest", "crossed rest"},
        {"a < b and c > d", "a < b and c > d", "a < b and c > d"},
        {"<3 <i>x</i> <color=>y</color> <b=1>", "<3 <i>x</i> <color=>y <b=1>",
         "<3 <i>x</i> <color=>y <b=1>"},
        {"<color=red", "<color=red", "<color=red"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::LogMarkup::ToTerminal(c.markup), Escapes(c.terminal)) << c.markup;
        EXPECT_EQ(engine::LogMarkup::Strip(c.markup), c.plain) << c.markup;
    }
}

} // namespace
