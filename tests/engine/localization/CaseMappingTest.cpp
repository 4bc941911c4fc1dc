/*
 * Checks upper-casing of UTF-8 text by language, where a letter may grow (ß to SS) and markup tags
 * keep their case, and the counting of letters apart from digits and symbols.
 */
#include "engine/localization/CaseMapping.hpp"

#include <gtest/gtest.h>

namespace {

struct UpperCase {
    const char* text;
    const char* language;
    const char* upper;
};

// What Unicode's full case mapping gives, letters with diacritics and ß included.
const UpperCase cases[] = {
    {"żółć", "PL", "ŻÓŁĆ"},
    {"ťažký", "SK", "ŤAŽKÝ"},
    {"příliš", "CS", "PŘÍLIŠ"},
    {"perché", "IT", "PERCHÉ"},
    {"Straße", "DE", "STRASSE"},
    {"größer", "EN", "GRÖSSER"},
    {"Ünïcödé ǆ", "EN", "ÜNÏCÖDÉ Ǆ"},
    {"istanbul", "TR", "İSTANBUL"},
    {"touch the <size=60>moon</size>", "EN", "TOUCH THE <size=60>MOON</size>"},
    {"a < b <b>c</b>", "EN", "A < B <b>C</b>"},
    {"3 < 4", "EN", "3 < 4"},
    {"", "PL", ""},
};

TEST(CaseMapping, UpperCaseIsRightForEveryLanguage) {
    // A "<" that opens no tag is plain text: in "a < b <b>c</b>" the first b becomes B, the one
    // inside the tag does not.
    for (const UpperCase& c : cases) {
        EXPECT_EQ(engine::ToUpper(c.text, c.language), c.upper) << c.text;
    }
}

TEST(CaseMapping, LettersOfAnyScriptCountSymbolsDoNot) {
    // Characters are counted, not bytes: these 7 letters take 9 bytes.
    EXPECT_EQ(engine::CountLetters("Čeština"), 7u);
    EXPECT_EQ(engine::CountLetters("00:00"), 0u);
    EXPECT_EQ(engine::CountLetters("\u26a1 \u21bb \u2715 \u266a"), 0u);
    EXPECT_EQ(engine::CountLetters("OK!"), 2u);
}

} // namespace
